// The texts that blockexport writes: a world file and its .prj, a GDAL VRT
// with ground control points, QGIS Georeferencer points and a list of -gcp
// options. Positions are WGS84 longitude (x) and latitude (y) in degrees;
// pixels are GDAL's (control_points.h). Line ends are LF.
#pragma once

#include <string>
#include <vector>

#include "calibration.h"
#include "control_points.h"
#include "image_bands.h"

namespace velorin {

// WGS84 (EPSG:4326) in OGC WKT 1, on one line, as GDAL writes it.
extern const char wgs84_wkt[];

// The shortest decimal text that reads back to the same double, in fixed
// notation (no exponent, which some readers of world files do not take); a
// negative zero is written as 0. value must be finite.
//   0.001 -> "0.001"   -8.9 -> "-8.9"   1e-5 -> "0.00001"   -0.0 -> "0"
//   0.1 + 0.2 -> "0.30000000000000004"
std::string exact_decimal(double value);

// The six lines of a world file for a three-value block, one number each:
//   A = C_Long[1]  longitude per pixel to the right
//   D = C_Lat[2]   latitude per pixel to the right
//   B = C_Long[2]  longitude per pixel down
//   E = C_Lat[1]   latitude per pixel down
//   C = C_Long[0]  longitude of the centre of the top left pixel
//   F = C_Lat[0]   latitude of the centre of the top left pixel
// A world file names the centre of the top left pixel, and that is where
// the block's pixel (0, 0) lies, so the coefficients go in unchanged and
// GDAL maps every pixel to the position the block gives.
//   C_Long = (8.9, 0.001, 0), C_Lat = (49.1, -0.001, 0) ->
//   "0.001\n0\n0\n-0.001\n8.9\n49.1\n"
std::string world_file_text(const calibration& c);

// The .prj beside a world file: wgs84_wkt and a line end.
std::string prj_text();

// The image a VRT references.
struct vrt_source {
    std::string reference;  // file name, relative to the VRT's folder when relative
    bool relative = true;
    int width = 0, height = 0;  // pixels
    image_bands bands;
};

// A GDAL VRT of the whole image, band by band, with the control points as
// its GCPList in EPSG:4326 (X longitude, Y latitude).
std::string vrt_text(const vrt_source& source,
                     const std::vector<ground_control_point>& points);

// QGIS Georeferencer points: "#CRS: " and wgs84_wkt, the header
// "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual", then one row per
// point: longitude, latitude, GDAL pixel, the negated GDAL line (the
// Georeferencer puts the image's rows below its top edge, at negative y),
// 1 (enabled) and three zeros (residuals the Georeferencer computes itself).
//   pixel 500, line 400, 9.3995, 48.7005 -> "9.3995,48.7005,500,-400,1,0,0,0"
std::string points_text(const std::vector<ground_control_point>& points);

// One "-gcp PIXEL LINE LONGITUDE LATITUDE" line per point, as
// gdal_translate takes them.
//   pixel 500, line 400, 9.3995, 48.7005 -> "-gcp 500 400 9.3995 48.7005"
std::string gcp_list_text(const std::vector<ground_control_point>& points);

}  // namespace velorin
