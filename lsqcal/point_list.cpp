/*
 * Reads a calibration point list from text. The text is split into lines (a leading byte-order
 * mark dropped, LF or CR LF ends) and rejected outright if a lone carriage return remains. The
 * list is then handed either to the QGIS reader or to the suite's own LAT LON X Y reader. Suite
 * lines lose everything after "#", blank lines are skipped, and each field is parsed by
 * parse_angle or parse_pixel. A bad line is logged with its number while reading goes on, and the
 * error_log's finish gives the result.
 */
#include "point_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "point_text.h"
#include "qgis_points.h"

namespace velorin {

using namespace point_text;

namespace {

constexpr double minutes_per_degree = 60.0;
constexpr double seconds_per_degree = 3600.0;

// Digits with an optional fraction and no sign: "47", "47.5", "47.", ".5".
bool parse_unsigned_decimal(std::string_view text, double& value)
{
    // Counting digits and points first leaves from_chars no sign, exponent, "inf" or "nan" to
    // accept.
    std::size_t digits = 0, points = 0;
    for (char c : text) {
        if (is_digit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    // Rejects "." alone and "1.2.3".
    if (digits == 0 || points > 1)
        return false;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::fixed);
    // A digit string too long for a double fails through the status check.
    return status == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Whole numbers only: "47." and "47.5" fail here but pass parse_unsigned_decimal.
bool parse_whole(std::string_view text, double& value)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit))
        return false;
    return parse_unsigned_decimal(text, value);
}

// Splits a line of the suite's form into fields: blanks or one comma (with
// blanks around it or not) between fields. Returns false with a reason for
// an empty field (two commas, a comma at either end).
bool split_suite_fields(std::string_view line, std::vector<std::string_view>& fields,
                        std::string& why)
{
    fields.clear();
    std::size_t i = 0, n = line.size();
    while (i < n && is_blank(line[i]))
        ++i;
    while (i < n) {
        // A comma where a field should start means a leading comma or a second comma in a row.
        if (line[i] == ',') {
            why = fields.empty() ? "a comma before the first field"
                                 : "an empty field between two commas";
            return false;
        }
        std::size_t start = i;
        // A field runs up to the next blank or comma.
        while (i < n && !is_blank(line[i]) && line[i] != ',')
            ++i;
        fields.push_back(line.substr(start, i - start));
        while (i < n && is_blank(line[i]))
            ++i;
        // One comma, with blanks around it or not, is consumed as a separator: "47.5, 9.25
        // ,100,200" gives four fields, while "47.5,,9" fails at the second comma.
        if (i < n && line[i] == ',') {
            ++i;
            while (i < n && is_blank(line[i]))
                ++i;
            // Reaching the end right after a consumed comma means a trailing comma.
            if (i == n) {
                why = "a comma after the last field";
                return false;
            }
        }
    }
    return true;
}

bool read_suite_line(std::string_view line, point_reading& point, std::string& why)
{
    std::vector<std::string_view> fields;
    if (!split_suite_fields(line, fields, why))
        return false;
    if (fields.size() != 4) {
        why = "expected 4 fields, LAT LON X Y, found " + std::to_string(fields.size());
        return false;
    }
    std::string reason;
    // Fields are checked in order, and the first failure is reported with the field's name and
    // quoted text.
    if (!parse_angle(fields[0], angle_kind::latitude, point.lat, reason)) {
        why = "latitude " + quoted(fields[0]) + ": " + reason;
        return false;
    }
    if (!parse_angle(fields[1], angle_kind::longitude, point.lon, reason)) {
        why = "longitude " + quoted(fields[1]) + ": " + reason;
        return false;
    }
    if (!parse_pixel(fields[2], point.x, reason)) {
        why = "X " + quoted(fields[2]) + ": " + reason;
        return false;
    }
    if (!parse_pixel(fields[3], point.y, reason)) {
        why = "Y " + quoted(fields[3]) + ": " + reason;
        return false;
    }
    return true;
}

// The lines of the text without their line ends ("\n", or "\r\n").
std::vector<std::string_view> split_lines(const std::string& text)
{
    std::vector<std::string_view> lines;
    std::string_view all(text);
    // A byte-order mark in front of the first line is not part of it.
    if (all.substr(0, 3) == "\xEF\xBB\xBF")
        all.remove_prefix(3);
    // A final line end leaves no empty last line, because the loop stops once nothing is left.
    // Empty lines inside the text are kept, so the indices match file line numbers.
    while (!all.empty()) {
        std::size_t end = all.find('\n');
        std::string_view line = all.substr(0, end);
        // Only one carriage return before the LF is removed; any other stays in the line for
        // read_point_list to find.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        all.remove_prefix(end + 1);
    }
    return lines;
}

bool read_suite_list(const std::vector<std::string_view>& lines, point_list& list,
                     error_log& log)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // The comment is cut before trimming, so a line holding only "# note" or blanks is
        // skipped.
        line = line.substr(0, line.find('#'));
        if (trim(line).empty())
            continue;
        point_reading point;
        // Line numbers are 1-based and count every line, blank and comment lines included.
        point.line = static_cast<long>(i) + 1;
        std::string why;
        // A bad line does not stop reading, so every bad line is reported in one run.
        if (read_suite_line(line, point, why))
            list.points.push_back(point);
        else
            log.add(point.line, why);
    }
    return log.finish();
}

}  // namespace

bool parse_angle(std::string_view text, angle_kind kind, double& degrees, std::string& error)
{
    std::string_view t = text;
    bool negative = false, has_sign = false;
    // The sign is taken from the front and the letter from the back, so "-47.5N" parses both and
    // is refused below.
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        has_sign = true;
        t.remove_prefix(1);
    }
    char letter = 0;
    // Any ASCII letter counts as a hemisphere letter here; one other than N, S, E or W gets the
    // usage message.
    if (!t.empty() && ((t.back() >= 'A' && t.back() <= 'Z') || (t.back() >= 'a' && t.back() <= 'z'))) {
        letter = upper(t.back());
        t.remove_suffix(1);
    }
    const char* usage = kind == angle_kind::latitude ? "not an angle (use 47.5, 47:30:00 or 47.5N)"
                                                     : "not an angle (use 9.25, 9:15:00 or 9.25E)";
    if (letter != 0) {
        bool latitude_letter = letter == 'N' || letter == 'S';
        bool longitude_letter = letter == 'E' || letter == 'W';
        if (!latitude_letter && !longitude_letter) {
            error = usage;
            return false;
        }
        if (kind == angle_kind::latitude && longitude_letter) {
            error = std::string(1, letter) + " is a longitude's letter; a latitude takes N or S";
            return false;
        }
        if (kind == angle_kind::longitude && latitude_letter) {
            error = std::string(1, letter) + " is a latitude's letter; a longitude takes E or W";
            return false;
        }
        if (has_sign) {
            error = "a sign and a hemisphere letter together";
            return false;
        }
        // S and W are the negative hemispheres.
        negative = letter == 'S' || letter == 'W';
    }
    std::string_view parts[3];
    int count = 0;
    // Splits on colons into at most three parts. A fourth part is refused before it is stored,
    // which keeps parts in bounds.
    while (true) {
        std::size_t colon = t.find(':');
        if (count == 3) {
            error = "more than degrees, minutes and seconds";
            return false;
        }
        parts[count++] = t.substr(0, colon);
        if (colon == std::string_view::npos)
            break;
        t.remove_prefix(colon + 1);
    }
    double values[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        // Every part but the last must be whole, and the last may have a fraction: "47:30.5" is
        // accepted, "47.5:30" is not.
        bool ok = i + 1 < count ? parse_whole(parts[i], values[i])
                                : parse_unsigned_decimal(parts[i], values[i]);
        if (!ok) {
            // Tells a fractional part before a colon apart from other bad text, to give a more
            // precise reason.
            if (count > 1 && i + 1 < count && parse_unsigned_decimal(parts[i], values[i]))
                error = i == 0 ? "degrees before a colon must be whole"
                               : "minutes before a colon must be whole";
            else
                error = usage;
            return false;
        }
    }
    if (count > 1 && values[1] >= minutes_per_degree) {
        error = "minutes must be below 60";
        return false;
    }
    if (count > 2 && values[2] >= minutes_per_degree) {
        error = "seconds must be below 60";
        return false;
    }
    // "47:30:36" gives 47 + 30/60 + 36/3600 = 47.51.
    double value = values[0] + values[1] / minutes_per_degree + values[2] / seconds_per_degree;
    double limit = kind == angle_kind::latitude ? 90.0 : 180.0;
    // Exactly 90 or 180 is accepted. The test runs before the sign is applied, so it bounds -90
    // and -180 too.
    if (value > limit) {
        error = std::string("beyond ") + (kind == angle_kind::latitude ? "90" : "180") +
                " degrees";
        return false;
    }
    degrees = negative ? -value : value;
    return true;
}

bool parse_pixel(std::string_view text, double& value, std::string& error)
{
    std::string_view t = text;
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    double v = 0;
    // After an optional sign, only digits with at most one point are accepted, with no exponent.
    if (!parse_unsigned_decimal(t, v)) {
        error = "not a pixel coordinate (use 1234 or 1234.5)";
        return false;
    }
    // The test is on the magnitude, so it bounds negative coordinates as well.
    if (v > largest_pixel) {
        error = "beyond the 32-bit pixel range";
        return false;
    }
    value = negative ? -v : v;
    return true;
}

bool read_point_list(const std::string& text, const std::string& name, point_list& list,
                     std::vector<std::string>& errors)
{
    // Both outputs start empty, whatever they held before.
    list = point_list{};
    errors.clear();
    std::vector<std::string_view> lines = split_lines(text);
    error_log log{errors, name};
    // A carriage return left inside a line ends lines on its own (the line
    // ends of old Mac text files): the whole list would read as one line.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // All lines are checked before any parsing, so a list with lone carriage returns reports
        // only the first one.
        if (lines[i].find('\r') != std::string_view::npos) {
            log.add(static_cast<long>(i) + 1,
                    "a carriage return alone ends a line here (old Mac line ends): save the "
                    "list with LF or CR LF line ends");
            return log.finish();
        }
    }
    // One format is chosen for the whole list from its lines.
    if (looks_like_qgis(lines)) {
        list.format = point_format::qgis;
        return read_qgis_list(lines, list, log);
    }
    list.format = point_format::suite;
    return read_suite_list(lines, list, log);
}

}  // namespace velorin
