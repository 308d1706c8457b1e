#include "point_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Largest pixel coordinate: the 32-bit range of the calibrators' pixels.
constexpr double largest_pixel = 2147483647.0;
constexpr double minutes_per_degree = 60.0;
constexpr double seconds_per_degree = 3600.0;
// Bytes of an offending field quoted in a message; the rest is shown as "...".
constexpr std::size_t quoted_limit = 40;
// QGIS counts pixels from the image corner, the calibrators from the centre
// of the first pixel: half a pixel apart in each direction.
constexpr double qgis_pixel_offset = 0.5;

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The text between quotes for a message: at most quoted_limit bytes,
// control characters and bytes above 0x7e as "?".
std::string quoted(std::string_view text)
{
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < quoted_limit; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        out += c < 0x20 || c > 0x7e ? '?' : static_cast<char>(c);
    }
    if (text.size() > quoted_limit)
        out += "...";
    return out + "'";
}

// Digits with an optional fraction and no sign: "47", "47.5", "47.", ".5".
bool parse_unsigned_decimal(std::string_view text, double& value)
{
    std::size_t digits = 0, points = 0;
    for (char c : text) {
        if (is_digit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::fixed);
    return status == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool parse_whole(std::string_view text, double& value)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit))
        return false;
    return parse_unsigned_decimal(text, value);
}

// A number as QGIS writes it: optional minus, digits, fraction, exponent.
bool parse_general_number(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!is_digit(c) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::general);
    return status == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::string line_prefix(const std::string& name, long line)
{
    return name + ":" + std::to_string(line) + ": ";
}

// Collects the error lines of a list, at most max_reported_errors of them.
struct error_log {
    std::vector<std::string>& lines;
    const std::string& name;
    long count = 0;

    void add(long line, const std::string& what)
    {
        if (++count <= max_reported_errors)
            lines.push_back(line_prefix(name, line) + what);
    }
    bool finish()
    {
        if (count > max_reported_errors)
            lines.push_back(name + ": " + std::to_string(count - max_reported_errors) +
                            " more bad lines not shown");
        return count == 0;
    }
};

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
        if (line[i] == ',') {
            why = fields.empty() ? "a comma before the first field"
                                 : "an empty field between two commas";
            return false;
        }
        std::size_t start = i;
        while (i < n && !is_blank(line[i]) && line[i] != ',')
            ++i;
        fields.push_back(line.substr(start, i - start));
        while (i < n && is_blank(line[i]))
            ++i;
        if (i < n && line[i] == ',') {
            ++i;
            while (i < n && is_blank(line[i]))
                ++i;
            if (i == n) {
                why = "a comma after the last field";
                return false;
            }
        }
    }
    return true;
}

bool read_suite_line(std::string_view line, control_point& point, std::string& why)
{
    std::vector<std::string_view> fields;
    if (!split_suite_fields(line, fields, why))
        return false;
    if (fields.size() != 4) {
        why = "expected 4 fields, LAT LON X Y, found " + std::to_string(fields.size());
        return false;
    }
    std::string reason;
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
    while (!all.empty()) {
        std::size_t end = all.find('\n');
        std::string_view line = all.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        all.remove_prefix(end + 1);
    }
    return lines;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

std::vector<std::string_view> split_commas(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (true) {
        std::size_t comma = line.find(',');
        fields.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos)
            return fields;
        line.remove_prefix(comma + 1);
    }
}

bool looks_like_qgis(const std::vector<std::string_view>& lines)
{
    bool first = true;
    for (std::string_view raw : lines) {
        std::string_view line = trim(raw);
        if (line.empty())
            continue;
        if (first && starts_with_ignoring_case(line, "#CRS:"))
            return true;
        first = false;
        if (line.front() == '#')
            continue;
        for (std::string_view name : split_commas(line))
            if (equal_ignoring_case(name, "mapX"))
                return true;
        return false;
    }
    return false;
}

bool read_suite_list(const std::vector<std::string_view>& lines, point_list& list,
                     error_log& log)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        line = line.substr(0, line.find('#'));
        if (trim(line).empty())
            continue;
        control_point point;
        point.line = static_cast<long>(i) + 1;
        std::string why;
        if (read_suite_line(line, point, why))
            list.points.push_back(point);
        else
            log.add(point.line, why);
    }
    return log.finish();
}

// Column numbers of the QGIS header; -1 when absent.
struct qgis_columns {
    int map_x = -1, map_y = -1, source_x = -1, source_y = -1, enable = -1;
};

bool read_qgis_header(std::string_view line, qgis_columns& columns, std::string& why)
{
    std::vector<std::string_view> names = split_commas(line);
    for (std::size_t i = 0; i < names.size(); ++i) {
        int column = static_cast<int>(i);
        std::string_view n = names[i];
        if (equal_ignoring_case(n, "mapX"))
            columns.map_x = column;
        else if (equal_ignoring_case(n, "mapY"))
            columns.map_y = column;
        else if (equal_ignoring_case(n, "sourceX") || equal_ignoring_case(n, "pixelX"))
            columns.source_x = column;
        else if (equal_ignoring_case(n, "sourceY") || equal_ignoring_case(n, "pixelY"))
            columns.source_y = column;
        else if (equal_ignoring_case(n, "enable"))
            columns.enable = column;
    }
    const char* missing = columns.map_x < 0      ? "mapX"
                          : columns.map_y < 0    ? "mapY"
                          : columns.source_x < 0 ? "sourceX"
                          : columns.source_y < 0 ? "sourceY"
                                                 : nullptr;
    if (missing) {
        why = std::string("the header has no column ") + missing +
              " (expected mapX,mapY,sourceX,sourceY,enable,...)";
        return false;
    }
    return true;
}

// One data row of a QGIS point file. Returns false with a reason for a bad
// row; sets enabled to false for a row with enable 0.
bool read_qgis_row(std::string_view line, const qgis_columns& columns, control_point& point,
                   bool& enabled, std::string& why)
{
    std::vector<std::string_view> fields = split_commas(line);
    int needed = std::max({columns.map_x, columns.map_y, columns.source_x, columns.source_y,
                           columns.enable}) + 1;
    if (static_cast<int>(fields.size()) < needed) {
        why = "expected at least " + std::to_string(needed) + " comma-separated fields, found " +
              std::to_string(fields.size());
        return false;
    }
    enabled = true;
    if (columns.enable >= 0) {
        std::string_view e = fields[static_cast<std::size_t>(columns.enable)];
        if (e == "0")
            enabled = false;
        else if (e != "1") {
            why = "enable " + quoted(e) + ": expected 1 or 0";
            return false;
        }
    }
    const struct {
        const char* name;
        int column;
        double* value;
    } numbers[] = {{"mapX", columns.map_x, &point.lon},
                   {"mapY", columns.map_y, &point.lat},
                   {"sourceX", columns.source_x, &point.x},
                   {"sourceY", columns.source_y, &point.y}};
    for (const auto& n : numbers) {
        std::string_view text = fields[static_cast<std::size_t>(n.column)];
        if (!parse_general_number(text, *n.value)) {
            why = std::string(n.name) + " " + quoted(text) + ": not a number";
            return false;
        }
    }
    if (!enabled)
        return true;
    if (std::fabs(point.lat) > 90.0) {
        why = "mapY " + quoted(fields[static_cast<std::size_t>(columns.map_y)]) +
              " is not a latitude (-90 to 90): the map coordinates must be WGS 84 degrees";
        return false;
    }
    if (std::fabs(point.lon) > 180.0) {
        why = "mapX " + quoted(fields[static_cast<std::size_t>(columns.map_x)]) +
              " is not a longitude (-180 to 180): the map coordinates must be WGS 84 degrees";
        return false;
    }
    point.x = point.x - qgis_pixel_offset;
    point.y = -point.y - qgis_pixel_offset;
    if (std::fabs(point.x) > largest_pixel || std::fabs(point.y) > largest_pixel) {
        why = "the source pixel lies beyond the 32-bit pixel range";
        return false;
    }
    return true;
}

bool read_qgis_list(const std::vector<std::string_view>& lines, point_list& list, error_log& log)
{
    bool header_seen = false;
    bool first = true;
    qgis_columns columns;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        long number = static_cast<long>(i) + 1;
        std::string_view line = trim(lines[i]);
        if (line.empty())
            continue;
        if (first && starts_with_ignoring_case(line, "#CRS:")) {
            first = false;
            std::string description;
            if (!is_geographic_wgs84(line.substr(5), description)) {
                log.add(number, "the map coordinates are in " + description +
                                    ", not in geographic WGS 84 (EPSG:4326): set the "
                                    "Georeferencer's target CRS to EPSG:4326 and save the "
                                    "points again");
                return log.finish();
            }
            continue;
        }
        first = false;
        if (line.front() == '#')
            continue;
        std::string why;
        if (!header_seen) {
            header_seen = true;
            if (!read_qgis_header(line, columns, why)) {
                log.add(number, why);
                return log.finish();
            }
            continue;
        }
        control_point point;
        point.line = number;
        bool enabled = true;
        if (!read_qgis_row(line, columns, point, enabled, why))
            log.add(number, why);
        else if (enabled)
            list.points.push_back(point);
    }
    return log.finish();
}

// The WKT reading behind is_geographic_wgs84: the top element's keyword,
// its name (first quoted text) and its identifier (the last ID or
// AUTHORITY element directly inside it).
struct wkt_summary {
    std::string keyword, name, authority, code;
};

// Reads a quoted WKT text starting at text[i] == '"'; a doubled quote
// stands for one quote. Leaves i after the closing quote.
std::string read_quoted(std::string_view text, std::size_t& i)
{
    std::string out;
    ++i;
    while (i < text.size()) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                out += '"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        out += text[i++];
    }
    return out;
}

// The values of an ID or AUTHORITY element: its first two entries, quoted
// or not, with blanks trimmed.
void read_identifier(std::string_view text, std::size_t i, wkt_summary& s)
{
    std::string values[2];
    int n = 0;
    while (i < text.size() && n < 2) {
        char c = text[i];
        if (c == '"') {
            values[n] = read_quoted(text, i);
            continue;
        }
        if (c == ',' || c == ']' || c == '[') {
            ++n;
            if (c != ',')
                break;
        } else if (!is_blank(c)) {
            values[n] += c;
        }
        ++i;
    }
    s.authority = values[0];
    s.code = values[1];
}

wkt_summary summarise_wkt(std::string_view wkt)
{
    wkt_summary s;
    std::size_t open = wkt.find_first_of("[(");
    if (open == std::string_view::npos)
        return s;
    s.keyword = std::string(trim(wkt.substr(0, open)));
    for (char& c : s.keyword)
        c = upper(c);
    int depth = 0;
    bool name_read = false;
    std::size_t word_start = std::string_view::npos;
    for (std::size_t i = open; i < wkt.size();) {
        char c = wkt[i];
        if (c == '"') {
            std::string text = read_quoted(wkt, i);
            if (depth == 1 && !name_read) {
                s.name = text;
                name_read = true;
            }
            continue;
        }
        if (c == '[' || c == '(') {
            if (depth == 1 && word_start != std::string_view::npos) {
                std::string word(trim(wkt.substr(word_start, i - word_start)));
                for (char& w : word)
                    w = upper(w);
                if (word == "ID" || word == "AUTHORITY")
                    read_identifier(wkt, i + 1, s);
            }
            ++depth;
            word_start = std::string_view::npos;
        } else if (c == ']' || c == ')') {
            --depth;
            word_start = std::string_view::npos;
        } else if (c == ',') {
            word_start = i + 1;
        }
        ++i;
    }
    return s;
}

}  // namespace

bool parse_angle(std::string_view text, angle_kind kind, double& degrees, std::string& error)
{
    std::string_view t = text;
    bool negative = false, has_sign = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        has_sign = true;
        t.remove_prefix(1);
    }
    char letter = 0;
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
        negative = letter == 'S' || letter == 'W';
    }
    std::string_view parts[3];
    int count = 0;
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
        bool ok = i + 1 < count ? parse_whole(parts[i], values[i])
                                : parse_unsigned_decimal(parts[i], values[i]);
        if (!ok) {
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
    double value = values[0] + values[1] / minutes_per_degree + values[2] / seconds_per_degree;
    double limit = kind == angle_kind::latitude ? 90.0 : 180.0;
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
    if (!parse_unsigned_decimal(t, v)) {
        error = "not a pixel coordinate (use 1234 or 1234.5)";
        return false;
    }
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
    list = point_list{};
    errors.clear();
    std::vector<std::string_view> lines = split_lines(text);
    error_log log{errors, name};
    if (looks_like_qgis(lines)) {
        list.format = point_format::qgis;
        return read_qgis_list(lines, list, log);
    }
    list.format = point_format::suite;
    return read_suite_list(lines, list, log);
}

bool is_geographic_wgs84(std::string_view crs, std::string& description)
{
    std::string_view text = trim(crs);
    description.clear();
    if (text.empty())
        return true;
    if (equal_ignoring_case(text, "EPSG:4326") || equal_ignoring_case(text, "OGC:CRS84") ||
        equal_ignoring_case(text, "CRS:84"))
        return true;
    if (text.find_first_of("[(") == std::string_view::npos) {
        description = std::string(text.substr(0, quoted_limit));
        return false;
    }
    wkt_summary s = summarise_wkt(text);
    description = '"';
    description += s.name.substr(0, quoted_limit);
    description += '"';
    if (!s.authority.empty()) {
        description += " (";
        description += s.authority;
        description += ':';
        description += s.code;
        description += ')';
    }
    bool geographic = s.keyword == "GEOGCRS" || s.keyword == "GEOGCS" ||
                      s.keyword == "GEOGRAPHICCRS" || s.keyword == "GEODCRS";
    if (!geographic)
        return false;
    if (!s.authority.empty())
        return (equal_ignoring_case(s.authority, "EPSG") && s.code == "4326") ||
               (equal_ignoring_case(s.authority, "OGC") && equal_ignoring_case(s.code, "CRS84"));
    return s.keyword != "GEODCRS" && (s.name == "WGS 84" || s.name == "WGS84");
}
