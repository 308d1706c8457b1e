// The library face: thin shells over the programs' own routines. Each
// function copies its inputs into the form the routine takes, calls it, and
// copies the answer out; the only decisions made here are the refusal
// reasons, which explain a verdict that the entry routine has already given.
#include "velorin_library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "block_file.h"
#include "block_format.h"
#include "calibration.h"
#include "command_line.h"
#include "entry.h"
#include "finder.h"
#include "gridfind_run.h"
#include "ink.h"
#include "input.h"
#include "lsqcal_options.h"
#include "lsqcal_run.h"
#include "pixel.h"
#include "position.h"

using namespace velorin;

namespace {

// Copies text into out as snprintf does; returns the text's length.
std::size_t put_text(const char* text, std::size_t length, char* out, std::size_t size)
{
    // A size of 0 writes nothing at all; otherwise at most size - 1 bytes are kept and a zero
    // follows them. For example, "abcdef" (length 6) into size 4 leaves "abc" and returns 6, and a
    // result of 4 or more tells the caller the buffer was too small.
    if (size > 0) {
        std::size_t kept = std::min(length, size - 1);
        std::memcpy(out, text, kept);
        out[kept] = '\0';
    }
    return length;
}

// Copies by the string's size, not up to a zero byte, so a zero inside the text is copied like any
// other byte.
std::size_t put_text(const std::string& text, char* out, std::size_t size)
{
    return put_text(text.data(), text.size(), out, size);
}

// The first line of text[0..length), read by the console's line reader as
// the dialogue reads a typed line: at most line_size - 1 characters kept,
// too_long set for a longer one, zero padding after it. No text at all is
// the empty line that a bare line end gives.
void read_typed_line(const char* text, std::size_t length, input_line& line)
{
    // A static array, so the one-byte text handed to the reader stays in storage for the program's
    // whole run.
    static const char bare_line_end[] = "\n";
    if (length == 0)
        input_from_memory(bare_line_end, 1);
    else
        input_from_memory(text, length);
    read_line(line);
    input_from_memory(bare_line_end, 0);  // the caller's text is not kept
}

// Each vector starts max_terms places after the previous one, and A sits at VELORIN_BLOCK_A, the
// layout the header gives. Only the first c.terms places of each vector are read; with 3 terms,
// places 3 onward of each vector are ignored.
calibration block_values(const double* block, int terms)
{
    calibration c;
    // Any terms value other than biquad_terms, such as 0 or 5, is read as affine rather than
    // refused.
    c.terms = terms == biquad_terms ? biquad_terms : affine_terms;
    for (int k = 0; k < c.terms; ++k) {
        c.c_x[k] = block[k];
        c.c_y[k] = block[max_terms + k];
        c.c_long[k] = block[2 * max_terms + k];
        c.c_lat[k] = block[3 * max_terms + k];
    }
    c.a = block[VELORIN_BLOCK_A];
    return c;
}

void put_block(const calibration& c, double* block)
{
    // Zeroing first means that every place past c.terms holds 0 and not whatever the caller's
    // array held before. With an affine block, places 3 to 8 of each vector come back as 0.
    std::fill(block, block + VELORIN_BLOCK_VALUES, 0.0);
    for (int k = 0; k < c.terms; ++k) {
        block[k] = c.c_x[k];
        block[max_terms + k] = c.c_y[k];
        block[2 * max_terms + k] = c.c_long[k];
        block[3 * max_terms + k] = c.c_lat[k];
    }
    block[VELORIN_BLOCK_A] = c.a;
}

// Why the angle entry refused a line that is not too long: its fields read
// as the entry reads them (commas as decimal points), then the test that
// failed (within its bounds, then, when all fields are sound).
int angle_refusal(const input_line& line)
{
    // Too long is checked before anything else, because the reader has cut the line and its fields
    // cannot then be judged.
    if (line.too_long)
        return velorin_too_long;
    // The work is done on a copy so the caller's line is unchanged. Once commas become points,
    // "12,5" scans as 12.5.
    input_line copy = line;
    std::replace(copy.text, copy.text + copy.length, ',', '.');
    // Degrees starts as NaN, and a NaN after the scan is taken to mean no number began the line.
    double degrees = NAN;
    double minutes = 0.0;
    double seconds = 0.0;
    scan_angle_fields(copy.text, degrees, minutes, seconds);
    if (std::isnan(degrees))
        return velorin_no_number;
    // The test is written negated so that a NaN field also fails. The range is 0 up to but not
    // including 60, so 60 minutes is refused.
    if (!(minutes >= 0.0 && minutes < 60.0))
        return velorin_minutes_range;
    if (!(seconds >= 0.0 && seconds < 60.0))
        return velorin_seconds_range;
    // When every field is sound, the only test left that the entry could have failed is the
    // bounds. This relies on angle_from_line having refused the line already.
    return velorin_outside_bounds;
}

int pixel_refusal(const input_line& line)
{
    if (line.too_long)
        return velorin_too_long;
    // The scan reads into 64 bits so that a number past the 32-bit range still parses, which lets
    // the two refusals below be told apart.
    std::int64_t number = 0;
    if (!scan_whole_field(line.text, number))
        return velorin_no_number;
    // A whole number that the entry refused is either -1, which is singled out, or out of range.
    // For example, "3000000000" gives velorin_outside_32_bits.
    return number == -1 ? velorin_minus_one : velorin_outside_32_bits;
}

}  // namespace

extern "C" {

int velorin_read_angle(const char* text, size_t length, int kind, double* value, int* reason)
{
    input_line line;
    read_typed_line(text, length, line);
    // The exit answer is tested before the value, so a line beginning with E returns velorin_exit
    // and leaves *value and *reason untouched.
    if (is_exit_answer(line))
        return velorin_exit;
    // Any kind other than velorin_longitude takes the latitude limit.
    double limit = kind == velorin_longitude ? longitude_limit : latitude_limit;
    double angle = 0.0;
    // The bounds are symmetric, -limit to limit, as the dialogues pass them.
    if (angle_from_line(line, -limit, limit, angle)) {
        *value = angle;
        return velorin_accepted;
    }
    *reason = angle_refusal(line);
    return velorin_refused;
}

int velorin_read_pixel(const char* text, size_t length, int32_t* value, int* reason)
{
    input_line line;
    read_typed_line(text, length, line);
    if (is_exit_answer(line))
        return velorin_exit;
    // The pixel entry follows the same order as the angle entry: the exit test, then the entry's
    // verdict, then a reason only on refusal.
    int32_t number = 0;
    if (pixel_from_line(line, number)) {
        *value = number;
        return velorin_accepted;
    }
    *reason = pixel_refusal(line);
    return velorin_refused;
}

void velorin_pixel_of(const double* block, int terms, double latitude, double longitude,
                      int32_t* x, int32_t* y)
{
    // The block is converted afresh on each call and nothing is cached, so the caller may change
    // its array between calls.
    calibration c = block_values(block, terms);
    *x = round_to_pixel(model_pixel_x(c, latitude, longitude));
    *y = round_to_pixel(model_pixel_y(c, latitude, longitude));
}

void velorin_model_pixel(const double* block, int terms, double latitude, double longitude,
                         double* x, double* y)
{
    calibration c = block_values(block, terms);
    *x = model_pixel_x(c, latitude, longitude);
    *y = model_pixel_y(c, latitude, longitude);
}

// The inverse model is evaluated directly on the unrounded pixel; the degrees are not rounded.
void velorin_position_of(const double* block, int terms, double x, double y, double* latitude,
                         double* longitude)
{
    calibration c = block_values(block, terms);
    *latitude = model_latitude(c, x, y);
    *longitude = model_longitude(c, x, y);
}

double velorin_round_trip(const double* block, int terms, double x, double y)
{
    return round_trip_distance(block_values(block, terms), x, y);
}

size_t velorin_format_position(double latitude, double longitude, int form, char* out,
                               size_t size)
{
    // Any form value other than quadrant or converter gives the standard closing.
    position_closing closing = form == velorin_form_quadrant    ? position_closing::quadrant
                               : form == velorin_form_converter ? position_closing::converter
                                                                : position_closing::standard;
    // format_position writes into a fixed local buffer and returns the length, which put_text then
    // copies as snprintf would.
    char text[position_text_size];
    std::size_t length = format_position(text, latitude, longitude, closing);
    return put_text(text, length, out, size);
}

int velorin_read_block(const char* text, size_t length, const char* name, int any_values,
                       double* block, int* terms, char* error, size_t error_size)
{
    // Every std::exception, not only an allocation failure, is reported with the "out of memory: "
    // prefix.
    try {
        calibration c;
        std::string message;
        if (!parse_block(std::string(text, length), name, c, message,
                         any_values ? coefficients::any : coefficients::finite)) {
            // On failure the block and *terms are left as the caller had them; only error is
            // written.
            put_text(message, error, error_size);
            return 0;
        }
        put_block(c, block);
        *terms = c.terms;
        // On success the error buffer is still written, as an empty string, so it never holds a
        // stale message.
        put_text("", 0, error, error_size);
        return 1;
    } catch (const std::exception& e) {
        put_text(std::string("out of memory: ") + e.what(), error, error_size);
        return 0;
    }
}

size_t velorin_block_text(const double* block, int terms, int geo_first, char* out, size_t size)
{
    try {
        // If formatting throws, the result is an empty text and a return of 0.
        return put_text(format_block(block_values(block, terms),
                                     geo_first ? key_order::geo_first : key_order::pixel_first),
                        out, size);
    } catch (const std::exception&) {
        return put_text("", 0, out, size);
    }
}

int velorin_lsqcal(const char* points, size_t length, const char* const* arguments,
                   int argument_count, char* block, size_t block_size, size_t* block_length,
                   char* report, size_t report_size, size_t* report_length, char* error,
                   size_t error_size, size_t* error_length)
{
    using tooling::status_done;
    using tooling::status_failed;
    using tooling::status_usage;
    std::string block_text;
    std::string report_text;
    std::string messages;
    int status = status_done;
    try {
        // The command line as lsqcal's own parser reads it.
        std::vector<const char*> argv{"lsqcal"};
        // A negative argument_count gives an empty range, so arguments is then not read.
        argv.insert(argv.end(), arguments, arguments + std::max(argument_count, 0));
        lsqcal_options options;
        std::string problem;
        if (!parse_options(static_cast<int>(argv.size()), argv.data(), options, problem)) {
            status = status_usage;
            messages = "lsqcal: " + problem + " (see lsqcal --help)\n";
        } else if (options.help || options.version) {
            status = status_usage;
            messages = "lsqcal: --help and --version are the program's, not the library's\n";
        } else {
            // A point file named in the arguments names the points in the
            // report; their text is the one given here. The run is the
            // program's own; the caller writes the block. The report is
            // always the JSON one, for the page to read.
            options.report = report_format::json;
            // The points are passed as a view over the caller's bytes, not a copy, and are read
            // during the call only.
            const lsqcal_outcome outcome = run_lsqcal(options, std::string_view(points, length));
            status = outcome.status;
            for (const std::string& line : outcome.errors)
                messages += "lsqcal: " + line + "\n";
            // Any error withholds both the block and the report. The closing message is added only
            // when there are no errors.
            if (outcome.errors.empty()) {
                // A withheld block still lets the report through, so *block_length comes back 0
                // while the report is filled.
                if (!outcome.withheld)
                    block_text = outcome.block;
                report_text = outcome.report;
                if (!outcome.closing.empty())
                    messages += "lsqcal: " + outcome.closing + "\n";
            }
        }
    } catch (const std::exception& e) {
        // An exception discards any partial texts, so only the message is returned.
        status = status_failed;
        block_text.clear();
        report_text.clear();
        messages = std::string("lsqcal: ") + e.what() + "\n";
    }
    *block_length = put_text(block_text, block, block_size);
    *report_length = put_text(report_text, report, report_size);
    *error_length = put_text(messages, error, error_size);
    return status;
}

void velorin_ink_of_rgba(const uint8_t* rgba, size_t count, uint8_t* ink)
{
    // Pixel i's ink goes to byte i, and that byte belongs to pixel i/4 or earlier, which has
    // already been read. For example, pixel 1's ink lands in byte 1, inside pixel 0.
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = rgba + 4 * i;
        ink[i] = imageio::ink_of(p[0], p[1], p[2], p[3]);
    }
}

int velorin_gridfind(const uint8_t* pixels, int kind, int32_t width, int32_t height,
                     const char* const* arguments, int argument_count, const char* start,
                     size_t length, char* points, size_t points_size, size_t* points_length,
                     char* report, size_t report_size, size_t* report_length, char* error,
                     size_t error_size, size_t* error_length)
{
    using tooling::status_done;
    using tooling::status_failed;
    using tooling::status_usage;
    std::string points_text;
    std::string report_text;
    std::string messages;
    int status = status_done;
    try {
        // The command line as gridfind's own parser reads it.
        std::vector<const char*> argv{"gridfind"};
        argv.insert(argv.end(), arguments, arguments + std::max(argument_count, 0));
        gridfind::options options;
        std::string problem;
        // The start text is built once and read either as a point list or as a block, depending on
        // --points.
        const std::string start_text(start, length);
        gridfind::find_request request;
        std::vector<std::string> errors;
        if (!gridfind::parse_options(static_cast<int>(argv.size()), argv.data(), options,
                                     problem)) {
            status = status_usage;
            messages = "gridfind: " + problem + " (see gridfind --help)\n";
        } else if (options.help || options.version) {
            status = status_usage;
            messages = "gridfind: --help and --version are the program's, not the library's\n";
        } else if (width <= 0 || height <= 0 ||
                   (kind != velorin_ink_pixels && kind != velorin_rgba_pixels)) {
            status = status_usage;
            messages = "gridfind: the pixels are no image (" + std::to_string(width) + " x " +
                       std::to_string(height) + ", kind " + std::to_string(kind) + ")\n";
        } else if (!options.points_path.empty() &&
                   !gridfind::starts_from_text(options, start_text, request, errors)) {
            status = status_failed;
            for (const std::string& line : errors)
                messages += "gridfind: " + line + "\n";
        } else if (options.points_path.empty() &&
                   !parse_block(start_text, options.block_path, request.block, problem)) {
            status = status_failed;
            messages = "gridfind: " + problem + "\n";
        } else {
            // use_block is true exactly when no point file was named, matching which of the two
            // readers accepted the start text.
            request.use_block = options.points_path.empty();
            std::vector<std::uint8_t> converted;
            const uint8_t* ink = pixels;
            if (kind == velorin_rgba_pixels) {
                // The multiplication is done in size_t, because in 32 bits an image of 50000 x
                // 50000 (2.5e9 pixels) would overflow.
                converted.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
                velorin_ink_of_rgba(pixels, converted.size(), converted.data());
                ink = converted.data();
            }
            const gridfind::run_outcome outcome =
                gridfind::run_gridfind(options, request, {width, height, ink});
            status = outcome.status;
            for (const std::string& line : outcome.errors)
                messages += "gridfind: " + line + "\n";
            // The points and report are taken whatever the status, so a failed run can still
            // return partial texts.
            points_text = outcome.points;
            report_text = outcome.report;
        }
    } catch (const std::exception& e) {
        status = status_failed;
        points_text.clear();
        report_text.clear();
        messages = std::string("gridfind: ") + e.what() + "\n";
    }
    *points_length = put_text(points_text, points, points_size);
    *report_length = put_text(report_text, report, report_size);
    *error_length = put_text(messages, error, error_size);
    return status;
}

int velorin_snap_crossing(const uint8_t* ink, int32_t width, int32_t height, double x, double y,
                          double parallel_dx, double parallel_dy, double meridian_dx,
                          double meridian_dy, double search, double arm, double* found_x,
                          double* found_y, double* sigma, char* reason, size_t reason_size)
{
    try {
        gridfind::measure_settings settings;
        settings.search = search;
        settings.arm = arm;
        gridfind::crossing c;
        // A size of zero or less skips the measurement altogether. Success needs both the call's
        // true return and c.found.
        if (width > 0 && height > 0 &&
            gridfind::measure_crossing({width, height, ink}, x, y, parallel_dx, parallel_dy,
                                       meridian_dx, meridian_dy, settings, c) &&
            c.found) {
            *found_x = c.x;
            *found_y = c.y;
            *sigma = c.sigma;
            put_text("", 0, reason, reason_size);
            return 1;
        }
        // Without an image, c.reason comes from no measurement, so the fixed text "no image" is
        // used in its place.
        std::string why = width > 0 && height > 0 ? gridfind::reason_text(c.reason) : "no image";
        if (!c.detail.empty())
            why += " (" + c.detail + ")";
        put_text(why, reason, reason_size);
    } catch (const std::exception& e) {
        put_text(std::string("out of memory: ") + e.what(), reason, reason_size);
    }
    // Every failure path, including an exception, ends here with 0 and leaves the found values
    // unset.
    return 0;
}

}  // extern "C"
