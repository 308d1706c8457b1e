// The point lists lsqcal reads: the suite's own lines of latitude,
// longitude, X and Y, and the point files of the QGIS Georeferencer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velorin {

// One calibration point: a position and the pixel read for it.
struct point_reading {
    double lat = 0;  // degrees, positive north, -90..90
    double lon = 0;  // degrees, positive east, -180..180
    double x = 0;    // pixel column as the calibrators count it, may have decimals
    double y = 0;    // pixel row, growing downward, may have decimals
    long line = 0;   // line of the input it was read from, 1 for the first
};

enum class point_format {
    suite,  // LAT LON X Y, one point per line
    qgis,   // mapX,mapY,sourceX,sourceY,enable,... of the QGIS Georeferencer
};

struct point_list {
    point_format format = point_format::suite;
    std::vector<point_reading> points;  // in the order of the input
};

enum class angle_kind { latitude, longitude };

// Reads one angle of the suite's point lines into decimal degrees. Accepted:
//   47.5   -9.25   47     .5          decimal degrees, a sign in front
//   47:30:00   47:30   -9:15:30.5     degrees:minutes[:seconds]; only the
//                                     last field may have a fraction
//   47.5N   9:15:00W   47.5n          a hemisphere letter after the number
//                                     (S and W make the value negative)
// Refused, with the reason in error:
//   47:60, 47:30:60    minutes and seconds must be below 60
//   47.5:30            degrees with a fraction before a colon
//   -47.5S             a sign together with a letter
//   47.5E as latitude  a latitude takes N or S, a longitude E or W
//   91, -180.5         beyond -90..90 for a latitude, -180..180 for a longitude
//   4.75e1, 47,5, abc  exponents and decimal commas are not angles here
//   47:30:00 -> 47.5;  9:15:00W -> -9.25;  -0:30 -> -0.5 (the sign is kept)
bool parse_angle(std::string_view text, angle_kind kind, double& degrees, std::string& error);

// Reads a pixel coordinate: an optional sign, digits, an optional fraction
// ("1234", "1234.5", "-2"). Refused: exponents, empty text, other
// characters, values beyond the 32-bit pixel range (+-2147483647).
bool parse_pixel(std::string_view text, double& value, std::string& error);

// Reads a point list from text (the whole input). The form is told from the
// content: a list whose first line that is not blank starts with "#CRS:", or
// whose first line that is neither blank nor a comment has a comma-separated
// field "mapX", is a QGIS point file; anything else is the suite's form.
//
// The suite's form: one point per line, "LAT LON X Y", fields separated by
// blanks or by a comma (with blanks around it or not); "#" starts a
// comment; blank lines are skipped; CR LF line ends are taken.
//
// The QGIS form: an optional "#CRS: <WKT or EPSG:n>" line, a header naming
// the columns (mapX, mapY, sourceX, sourceY and enable are read, in any
// order; pixelX and pixelY are taken for sourceX and sourceY), then one row
// per point. mapX is the longitude and mapY the latitude; the CRS must be
// geographic WGS 84 (EPSG:4326 or OGC:CRS84), or absent. Rows with enable 0
// are skipped. QGIS measures pixels from the top-left corner of the image
// with Y negated, the calibrators from the centre of the first pixel, so
//   X = sourceX - 0.5,   Y = -sourceY - 0.5
// (a click in the middle of pixel 10, 20 is stored as 10.5, -20.5).
//
// Returns false with one line per bad line in errors, each
// "NAME:LINE: what is wrong" (NAME is the name given, LINE counts from 1);
// at most max_reported_errors lines and, if there were more, one line
// saying how many more.
bool read_point_list(const std::string& text, const std::string& name, point_list& list,
                     std::vector<std::string>& errors);

// Bad lines reported one by one before the rest are only counted.
constexpr int max_reported_errors = 20;

}  // namespace velorin
