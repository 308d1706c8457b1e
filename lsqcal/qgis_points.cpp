/*
 * Reads a QGIS Georeferencer point file in one pass over its lines. The first line that is not
 * blank may be a "#CRS:" line checked by is_geographic_wgs84. After it, comment lines are skipped,
 * the first other line is the header that fixes the column positions, and each line after that is
 * a data row. A bad CRS or header ends reading at once, while a bad row is logged and reading goes
 * on. Enabled rows are shifted into the block's pixel convention and appended; a last check flags
 * a list whose Y values all lie above the image. looks_like_qgis applies the same first-line rules
 * to choose this reader.
 */
#include "qgis_points.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "pixel.h"
#include "wgs84_crs.h"

namespace velorin {

using namespace point_text;

namespace {

// A number as QGIS writes it: optional minus, digits, fraction, exponent.
bool parse_general_number(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    // The filter refuses letters before from_chars sees them, so "inf" and "nan" never parse. A
    // leading "+" passes the filter but from_chars refuses it.
    for (char c : text)
        if (!is_digit(c) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::general);
    // The whole field must be read: "1.5.2" stops after 1.5 and is refused.
    return status == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Column numbers of the QGIS header; -1 when absent.
struct qgis_columns {
    // enable may stay -1; the other four are required by read_qgis_header.
    int map_x = -1, map_y = -1, source_x = -1, source_y = -1, enable = -1;
};

bool read_qgis_header(std::string_view line, qgis_columns& columns, std::string& why)
{
    std::vector<std::string_view> names = split_commas(line);
    for (std::size_t i = 0; i < names.size(); ++i) {
        int column = static_cast<int>(i);
        std::string_view n = names[i];
        // When a name repeats, or both sourceX and pixelX are present, the later column wins.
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
    // enable is optional; the first missing one in the order mapX, mapY, sourceX, sourceY is
    // named.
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
bool read_qgis_row(std::string_view line, const qgis_columns& columns, point_reading& point,
                   bool& enabled, std::string& why)
{
    std::vector<std::string_view> fields = split_commas(line);
    // The highest column used plus one; an absent enable (-1) does not raise it. For
    // mapX,mapY,sourceX,sourceY,enable it is 5, so a row of 4 fields is refused. Extra fields are
    // ignored.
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
        // Only the exact texts "0" and "1" are taken; "0.0" or "true" is an error.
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
    // The numbers are parsed even for a disabled row, so a disabled row with a field that is not a
    // number is still reported.
    for (const auto& n : numbers) {
        std::string_view text = fields[static_cast<std::size_t>(n.column)];
        if (!parse_general_number(text, *n.value)) {
            why = std::string(n.name) + " " + quoted(text) + ": not a number";
            return false;
        }
    }
    // The range checks and the pixel shift are skipped for disabled rows, which are dropped
    // anyway.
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
    // QGIS counts pixels from the image's corner, Y upward; the block from
    // the first pixel's centre, Y downward.
    point.x = point.x - pixel_centre_offset;
    // Negating turns QGIS's negative rows into rows that grow downward; the offset is subtracted
    // after that.
    point.y = -point.y - pixel_centre_offset;
    // The range is checked after the shift, so it bounds the block's coordinates.
    if (std::fabs(point.x) > largest_pixel || std::fabs(point.y) > largest_pixel) {
        why = "the source pixel lies beyond the 32-bit pixel range";
        return false;
    }
    return true;
}

}  // namespace

bool looks_like_qgis(const std::vector<std::string_view>& lines)
{
    bool first = true;
    for (std::string_view raw : lines) {
        std::string_view line = trim(raw);
        if (line.empty())
            continue;
        // A "#CRS:" line after the first line that is not blank counts only as a comment.
        if (first && starts_with_ignoring_case(line, "#CRS:"))
            return true;
        first = false;
        if (line.front() == '#')
            continue;
        for (std::string_view name : split_commas(line))
            if (equal_ignoring_case(name, "mapX"))
                return true;
        // Only the first line that is neither blank nor a comment decides.
        return false;
    }
    return false;
}

bool read_qgis_list(const std::vector<std::string_view>& lines, point_list& list,
                    point_text::error_log& log)
{
    bool header_seen = false;
    bool first = true;
    qgis_columns columns;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Blank lines are counted too, so the messages give the line numbers of the input.
        long number = static_cast<long>(i) + 1;
        std::string_view line = trim(lines[i]);
        if (line.empty())
            continue;
        if (first && starts_with_ignoring_case(line, "#CRS:")) {
            first = false;
            std::string description;
            // substr(5) drops the five characters of "#CRS:", which may be in any case.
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
            // The first line that is neither blank nor a comment after the optional CRS is the
            // header; if it fails, no row is read.
            if (!read_qgis_header(line, columns, why)) {
                log.add(number, why);
                return log.finish();
            }
            continue;
        }
        point_reading point;
        point.line = number;
        bool enabled = true;
        // A bad row is logged and reading goes on, so that every bad row is reported; a disabled
        // row is skipped without a message.
        if (!read_qgis_row(line, columns, point, enabled, why))
            log.add(number, why);
        else if (enabled)
            list.points.push_back(point);
    }
    // QGIS stores the rows of the image as negative numbers; with every
    // sourceY above 0 every pixel would lie above the image, and the block
    // would describe a map that is not there.
    bool all_above = !list.points.empty() && log.count == 0;
    // p.y < -offset holds exactly when sourceY > 0, so a single sourceY of 0 or below clears the
    // flag. The check runs only on a list with points and no errors.
    for (const point_reading& p : list.points)
        all_above = all_above && p.y < -pixel_centre_offset;
    // add_whole makes finish return false; the points read stay in the list.
    if (all_above)
        log.add_whole("every sourceY is above 0, so every pixel would lie above the image: QGIS "
                      "stores image rows as negative numbers (row 100 as -100.5); were the rows "
                      "counted downward by another program?");
    return log.finish();
}

}  // namespace velorin
