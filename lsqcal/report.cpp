/*
 * Builds the report of a calibration fit in three forms from one report_input: aligned text for a
 * person, CSV, and one JSON object. The helpers in the anonymous namespace format numbers: fixed
 * decimals through to_chars, the shortest text that reads back exactly, and pixels with trailing
 * zeros trimmed. They also escape text for each format. head_lines, summary_lines and
 * warning_lines write sentences that both the text report and the CSV "#" lines use, so the
 * wording is the same in each. blunder_of_point links each point to its entry in blunders, so
 * every row can show its status and hint.
 */
#include "report.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velorin {

namespace {

// printf into a string; the texts here are short.
template <typename... Args>
std::string format(const char* pattern, Args... args)
{
    char text[256];
    // snprintf returns the length the whole text needs, even when it was cut to fit the buffer.
    int length = std::snprintf(text, sizeof text, pattern, args...);
    // A negative length is an encoding error, and gives an empty string.
    if (length < 0)
        return {};
    // The text fits with its terminator: a length of 255 fits, and 256 needs the second pass.
    if (static_cast<std::size_t>(length) < sizeof text)
        return text;
    // The second pass needs room for the terminator snprintf writes. With a length of 300, the
    // string has 301 chars, and the resize below drops the trailing NUL.
    std::string long_text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(long_text.data(), long_text.size(), pattern, args...);
    long_text.resize(static_cast<std::size_t>(length));
    return long_text;
}

// Room for any double in fixed notation with a few decimals (the largest
// has 309 digits before the point).
constexpr std::size_t fixed_room = 400;

// A number with a fixed number of decimals, as "%.*f" writes it (through
// to_chars, which is several times faster on long reports); a value that
// rounds to zero is written without a minus sign.
std::string fixed(double value, int decimals)
{
    char text[fixed_room];
    // Adding 0.0 turns -0.0 into +0.0, so a negative zero does not print as "-0.00".
    auto [end, status] =
        std::to_chars(text, text + sizeof text, value + 0.0, std::chars_format::fixed, decimals);
    if (status != std::errc())
        return "NaN";
    std::string out(text, end);
    // A small negative such as -0.004 with 2 decimals prints as "-0.00". It has no nonzero digit,
    // so the sign is dropped and it becomes "0.00". "-0.01" keeps its sign.
    if (out[0] == '-' && out.find_first_of("123456789") == std::string::npos)
        out.erase(0, 1);
    return out;
}

// text right-aligned in a field of width characters (never cut).
std::string right(const std::string& text, std::size_t width)
{
    // width - size is only computed when width is larger, so the unsigned subtraction cannot wrap.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The shortest text that reads back as the same double ("47.5", "1234").
std::string exact(double value)
{
    char text[32];
    auto [end, status] = std::to_chars(text, text + sizeof text, value + 0.0);
    return status == std::errc() ? std::string(text, end) : std::string("0");
}

// A pixel as typed: whole numbers without a fraction, else up to 3 decimals.
std::string pixel(double value)
{
    // With three decimals there is always a point, and it stops the zero stripping. So 1100 gives
    // "1100.000", then "1100.", then "1100", and 12.25 gives "12.250", then "12.25".
    std::string text = fixed(value, 3);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string or_dash(double value, int decimals)
{
    // A non-finite value, such as an undefined leave-one-out distance, shows as "-" in the text
    // table.
    return std::isfinite(value) ? fixed(value, decimals) : "-";
}

bool is_geo(int polynomial)
{
    return polynomial == poly_long || polynomial == poly_lat;
}

// A polynomial's leave-one-out RMS in pixels or, for C_Long and C_Lat,
// turned from degrees into metres at the middle latitude.
double loo_in_report_units(const calibration_fit& fit, int polynomial)
{
    // loo_rms of the geo polynomials is in degrees. A non-finite value passes through unchanged,
    // so callers can still show it as undefined.
    double loo = fit.polynomials[polynomial].loo_rms;
    if (!std::isfinite(loo) || !is_geo(polynomial))
        return loo;
    double lat = fit.centre_lat;
    // For longitude the error is a span of loo degrees along the parallel at the middle latitude.
    // For latitude it is a span of loo degrees along the meridian, centred on that latitude.
    if (polynomial == poly_long)
        return ground_distance(lat, 0, lat, loo);
    return ground_distance(lat - loo / 2.0, 0, lat + loo / 2.0, 0);
}

const char* report_unit(int polynomial)
{
    // The unit matches what loo_in_report_units converts to.
    return is_geo(polynomial) ? "m" : "px";
}

std::string term_text(term_set terms)
{
    return std::string(term_set_name(terms)) + " (" + std::to_string(term_count(terms)) + " terms)";
}

// Which list entries are blunders: -1 or the index in blunders.
std::vector<int> blunder_of_point(const report_input& in)
{
    // Entries stay -1 unless a blunder names the point. Every blunders[b].point must be a valid
    // index into points.
    std::vector<int> which(in.points.size(), -1);
    for (std::size_t b = 0; b < in.blunders.size(); ++b)
        which[static_cast<std::size_t>(in.blunders[b].point)] = static_cast<int>(b);
    return which;
}

std::string status_of(const point_fit& f, int blunder_index)
{
    // The used flag is checked first, so a point that is not used shows as "excluded" even when a
    // blunder names it.
    if (!f.used)
        return "excluded";
    return blunder_index >= 0 ? "blunder" : "used";
}

std::string exclude_list(const report_input& in)
{
    std::string list;
    for (const blunder& b : in.blunders) {
        if (!list.empty())
            list += ',';
        // Point numbers are 1-based, as in the table. Blunders at indices 3 and 7 give "4,8".
        list += std::to_string(b.point + 1);
    }
    return list;
}

// The lines of the head, shared by the text and the "#" lines of the CSV.
std::vector<std::string> head_lines(const report_input& in)
{
    const calibration_fit& fit = in.fit;
    std::vector<std::string> lines;
    // Points in the list that the fit did not use.
    int excluded = static_cast<int>(in.points.size()) - fit.used;
    // Scales below 10 m per pixel get two decimals, and larger ones get one: 14.87 is written
    // "14.9".
    lines.push_back(format("%d points from %s", fit.used, in.source.c_str()) +
                    (excluded > 0 ? format(" (%d more excluded)", excluded) : std::string()) +
                    ", " + model_name(fit.model) + " model, " +
                    fixed(fit.metres_per_pixel, fit.metres_per_pixel < 10 ? 2 : 1) +
                    " m per pixel");
    std::string terms = "terms: ";
    std::string loo = "leave-one-out RMS: ";
    // One terms entry and one leave-one-out entry per polynomial, with a separator only before the
    // second and later ones.
    for (int p = 0; p < polynomial_count; ++p) {
        terms += std::string(p ? ", " : "") + polynomial_key(p) + " " +
                 term_text(fit.polynomials[p].terms);
        loo += std::string(p ? ", " : "") + polynomial_key(p) + " " +
               or_dash(loo_in_report_units(fit, p), 2) + " " + report_unit(p);
    }
    lines.push_back(terms);
    lines.push_back(loo);
    for (int p = 0; p < polynomial_count; ++p)
        if (!fit.polynomials[p].note.empty())
            lines.push_back(std::string("note: ") + polynomial_key(p) + ": " +
                            fit.polynomials[p].note);
    if (fit.exact)
        lines.push_back(format("note: %d points for as many terms: the fit passes through every "
                               "point and nothing checks them; add points",
                               fit.used));
    return lines;
}

std::vector<std::string> summary_lines(const report_input& in)
{
    const calibration_fit& fit = in.fit;
    // Point indices are shown 1-based, to match the numbers in the table.
    return {
        format("RMS of %d points: dX %s px, dY %s px, geo to pixel %s px, pixel to geo %s m",
               fit.used, fixed(fit.rms_dx, 2).c_str(), fixed(fit.rms_dy, 2).c_str(),
               fixed(fit.rms_distance, 2).c_str(), fixed(fit.rms_metres, 2).c_str()),
        format("max: geo to pixel %s px (point %d), pixel to geo %s m (point %d)",
               fixed(fit.max_distance, 2).c_str(), fit.max_distance_point + 1,
               fixed(fit.max_metres, 2).c_str(), fit.max_metres_point + 1),
    };
}

std::vector<std::string> warning_lines(const report_input& in)
{
    std::vector<std::string> lines;
    for (const blunder& b : in.blunders) {
        std::string line = "warning: ";
        line += point_name(in.points, b.point);
        line += " lies " + fixed(b.distance, 1);
        line += " px from where the other points put it: ";
        line += b.hint;
        lines.push_back(line);
    }
    // After the per-blunder warnings comes one line with the --exclude option that would refit
    // without them. "it" or "them" is chosen by the count.
    if (!in.blunders.empty()) {
        std::string line = "warning: to fit without ";
        line += in.blunders.size() == 1 ? "it" : "them";
        line += ": --exclude ";
        line += exclude_list(in);
        lines.push_back(line);
    }
    return lines;
}

// Length of the well-formed UTF-8 sequence at text[i] (1 to 4 bytes), or 0
// when the bytes there are not one: a stray continuation byte, a sequence
// cut short, an overlong form, a surrogate, or a value beyond U+10FFFF.
//   "\xC3\xA9" (e acute) -> 2;  "\xC3" alone, "\xC0\xAF", "\xED\xA0\x80" -> 0
std::size_t utf8_length(const std::string& text, std::size_t i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    // The lead byte fixes the length. C0 and C1 can only start overlong forms, F5 and above lead
    // beyond U+10FFFF, and 80 to BF are continuation bytes; all of these give 0.
    std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                      : c >= 0xF0 && c <= 0xF4                    ? 4
                                                                                  : 0;
    // An ASCII byte returns 1, and an invalid lead byte returns its 0. A multi-byte sequence that
    // would run past the end of the text gives 0.
    if (length <= 1 || i + length > text.size())
        return i + length > text.size() ? 0 : length;
    // Every byte after the lead must have the form 10xxxxxx.
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    unsigned char second = byte(i + 1);
    // The second byte excludes the cases that the continuation check lets through. After E0 it
    // must be A0 or above (else overlong), after ED 9F or below (else a surrogate), after F0 90 or
    // above (else overlong), and after F4 8F or below (else beyond U+10FFFF).
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
        (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// A JSON string: quotes, backslashes and control characters escaped, and a
// byte that is not part of well-formed UTF-8 (a file name in Latin-1, say)
// written as U+FFFD, the replacement character, so that JSON readers take
// the report.
std::string json_string(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        char ch = text[i];
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            std::size_t length = utf8_length(text, i);
            // A bad byte is replaced on its own, and the scan resumes at the next byte. A valid
            // sequence after it is still copied whole.
            if (length == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += format("\\u%04x", c);
        } else {
            out += ch;
        }
        ++i;
    }
    return out + "\"";
}

// A name in a "#" line of the CSV report: control characters as "?", so
// that a line end in the name cannot start a line without "#".
std::string comment_safe(const std::string& text)
{
    std::string out = text;
    // This includes \n, \r and \t. The rest of the name is kept byte for byte.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return out;
}

std::string json_number(double value, int decimals)
{
    return std::isfinite(value) ? fixed(value, decimals) : "null";
}

std::string csv_field(const std::string& text)
{
    // A field with a comma, a quote or a line feed is quoted, with inner quotes doubled: a"b,c
    // becomes "a""b,c".
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string csv_number(double value, int decimals)
{
    // An undefined value is an empty field, as report.h describes for the CSV.
    return std::isfinite(value) ? fixed(value, decimals) : "";
}

}  // namespace

std::string text_report(const report_input& in)
{
    std::string out;
    for (const std::string& line : head_lines(in))
        out += (out.empty() ? "lsqcal: " : "") + line + "\n";
    out += "\npoint   line    latitude    longitude          X          Y      dX      dY      px"
           "       m   loo px\n";
    // in.fit.points must run parallel to in.points, because both are read with the same index i.
    std::vector<int> which = blunder_of_point(in);
    for (std::size_t i = 0; i < in.points.size(); ++i) {
        const point_reading& p = in.points[i];
        const point_fit& f = in.fit.points[i];
        std::string status = status_of(f, which[i]);
        out += right(std::to_string(i + 1), 5) + " " + right(std::to_string(p.line), 6) + " " +
               right(fixed(p.lat, 6), 11) + " " + right(fixed(p.lon, 6), 12) + " " +
               right(pixel(p.x), 10) + " " + right(pixel(p.y), 10) + " " +
               right(fixed(f.dx, 2), 7) + " " + right(fixed(f.dy, 2), 7) + " " +
               right(fixed(f.distance, 2), 7) + " " + right(fixed(f.geo_metres, 1), 7) + " " +
               right(or_dash(f.loo_distance, 2), 8);
        // A used point's row ends bare. Others get "excluded" or "blunder" after two spaces.
        out += status == "used" ? "\n" : "  " + status + "\n";
    }
    out += "\n";
    for (const std::string& line : summary_lines(in))
        out += line + "\n";
    std::vector<std::string> warnings = warning_lines(in);
    if (!warnings.empty())
        out += "\n";
    for (const std::string& line : warnings)
        out += line + "\n";
    // A written path takes precedence over a withheld one. With neither, the heading says no -o
    // file was given.
    if (!in.output_path.empty())
        out += "\ncoefficient block, written to " + in.output_path + ":\n\n";
    else if (!in.withheld_path.empty())
        out += "\ncoefficient block (not written to " + in.withheld_path +
               ": points named as blunders; --force writes it):\n\n";
    else
        out += "\ncoefficient block (not written: no -o FILE given):\n\n";
    // The block is appended as it is and brings its own line ends.
    out += in.block;
    return out;
}

std::string csv_report(const report_input& in)
{
    std::string out;
    // The copy keeps the references to points, fit and blunders, and only source is made safe for
    // the "#" head lines.
    report_input safe = in;
    safe.source = comment_safe(in.source);
    for (const std::string& line : head_lines(safe))
        out += "# " + line + "\n";
    for (const std::string& line : summary_lines(in))
        out += "# " + line + "\n";
    for (const std::string& line : warning_lines(in))
        out += "# " + line + "\n";
    out += "point,line,latitude,longitude,x,y,dx,dy,distance_px,geo_m,loo_dx,loo_dy,loo_px,"
           "status,hint\n";
    std::vector<int> which = blunder_of_point(in);
    for (std::size_t i = 0; i < in.points.size(); ++i) {
        const point_reading& p = in.points[i];
        const point_fit& f = in.fit.points[i];
        // Only a blunder row has a hint. Every other row gets an empty field.
        std::string hint = which[i] >= 0 ? in.blunders[static_cast<std::size_t>(which[i])].hint : "";
        // Inputs use exact so they read back identical, while residuals get fixed decimals.
        out += std::to_string(i + 1) + "," + std::to_string(p.line) + "," + exact(p.lat) + "," +
               exact(p.lon) + "," + exact(p.x) + "," + exact(p.y) + "," + fixed(f.dx, 4) + "," +
               fixed(f.dy, 4) + "," + fixed(f.distance, 4) + "," + fixed(f.geo_metres, 3) + "," +
               csv_number(f.loo_dx, 4) + "," + csv_number(f.loo_dy, 4) + "," +
               csv_number(f.loo_distance, 4) + "," + status_of(f, which[i]) + "," +
               csv_field(hint) + "\n";
    }
    return out;
}

std::string json_report(const report_input& in)
{
    const calibration_fit& fit = in.fit;
    std::string out = "{\n";
    out += "  \"source\": " + json_string(in.source) + ",\n";
    // Any model other than affine is written as "biquad".
    out += std::string("  \"model\": \"") + (fit.model == model_kind::affine ? "affine" : "biquad") +
           "\",\n";
    out += "  \"points_used\": " + std::to_string(fit.used) + ",\n";
    out += "  \"metres_per_pixel\": " + json_number(fit.metres_per_pixel, 3) + ",\n";
    out += std::string("  \"exact\": ") + (fit.exact ? "true" : "false") + ",\n";
    out += "  \"polynomials\": [\n";
    for (int p = 0; p < polynomial_count; ++p) {
        const polynomial_summary& s = fit.polynomials[p];
        // Each entry except the last ends in a comma, so the array stays valid JSON.
        out += std::string("    {\"key\": \"") + polynomial_key(p) + "\", \"terms\": " +
               json_string(term_set_name(s.terms)) +
               ", \"term_count\": " + std::to_string(term_count(s.terms)) +
               ", \"loo_rms\": " + json_number(loo_in_report_units(fit, p), 4) +
               ", \"loo_unit\": \"" + report_unit(p) + "\", \"note\": " +
               (s.note.empty() ? std::string("null") : json_string(s.note)) + "}" +
               (p + 1 < polynomial_count ? "," : "") + "\n";
    }
    out += "  ],\n  \"points\": [\n";
    std::vector<int> which = blunder_of_point(in);
    for (std::size_t i = 0; i < in.points.size(); ++i) {
        const point_reading& p = in.points[i];
        const point_fit& f = in.fit.points[i];
        // Rows are separated the same way as the polynomials, with no comma after the last point.
        out += "    {\"point\": " + std::to_string(i + 1) + ", \"line\": " + std::to_string(p.line) +
               ", \"latitude\": " + exact(p.lat) + ", \"longitude\": " + exact(p.lon) +
               ", \"x\": " + exact(p.x) + ", \"y\": " + exact(p.y) + ", \"dx\": " +
               json_number(f.dx, 4) + ", \"dy\": " + json_number(f.dy, 4) +
               ", \"distance_px\": " + json_number(f.distance, 4) + ", \"geo_m\": " +
               json_number(f.geo_metres, 3) + ", \"loo_dx\": " + json_number(f.loo_dx, 4) +
               ", \"loo_dy\": " + json_number(f.loo_dy, 4) + ", \"loo_px\": " +
               json_number(f.loo_distance, 4) + ", \"status\": \"" + status_of(f, which[i]) +
               "\"}" + (i + 1 < in.points.size() ? "," : "") + "\n";
    }
    out += "  ],\n";
    out += "  \"rms\": {\"dx\": " + json_number(fit.rms_dx, 4) + ", \"dy\": " +
           json_number(fit.rms_dy, 4) + ", \"distance_px\": " + json_number(fit.rms_distance, 4) +
           ", \"geo_m\": " + json_number(fit.rms_metres, 3) + "},\n";
    out += "  \"max\": {\"distance_px\": " + json_number(fit.max_distance, 4) +
           ", \"distance_point\": " + std::to_string(fit.max_distance_point + 1) +
           ", \"geo_m\": " + json_number(fit.max_metres, 3) +
           ", \"geo_point\": " + std::to_string(fit.max_metres_point + 1) + "},\n";
    out += "  \"blunders\": [";
    for (std::size_t b = 0; b < in.blunders.size(); ++b) {
        const blunder& x = in.blunders[b];
        // The separator goes before every entry after the first. With no blunders the array is
        // written as "[]" on one line.
        out += std::string(b ? "," : "") + "\n    {\"point\": " + std::to_string(x.point + 1) +
               ", \"line\": " + std::to_string(in.points[static_cast<std::size_t>(x.point)].line) +
               ", \"distance_px\": " + json_number(x.distance, 4) + ", \"expected_x\": " +
               json_number(x.expected_x, 2) + ", \"expected_y\": " + json_number(x.expected_y, 2) +
               ", \"hint\": " + json_string(x.hint) + "}";
    }
    out += in.blunders.empty() ? "],\n" : "\n  ],\n";
    // null means the block was not written. This covers a withheld path too, which the JSON does
    // not show.
    out += "  \"output\": " + (in.output_path.empty() ? std::string("null") : json_string(in.output_path)) +
           ",\n";
    // json_string escapes the block's line feeds as \n, so the whole block becomes one JSON
    // string.
    out += "  \"block\": " + json_string(in.block) + "\n}\n";
    return out;
}

}  // namespace velorin
