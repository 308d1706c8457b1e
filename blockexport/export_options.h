// The command line of blockexport:
//   blockexport [--image PATH] [--size WxH] [--world | --vrt | --points | --gcps]
//               [--grid N] [-o FILE] BLOCKFILE
//   blockexport --help | --version
// --image and --size mean what they mean to blockview and are read by
// tooling's reader of them (map_size.h), so that both tools take and
// refuse them alike; the options of this file are the output's. Values follow as the next argument or after "=" (--grid=9);
// "--" ends the options.
#pragma once

#include <string>

#include "map_size.h"

namespace velorin {

// What blockexport writes.
enum class output_kind {
    none,    // not chosen (a usage error once options are read)
    world,   // world file and .prj
    vrt,     // GDAL VRT with ground control points
    points,  // QGIS Georeferencer points
    gcps,    // -gcp options for gdal_translate
};

// Control points per side of the image when --grid is not given (625 in
// all). Measured with gdaltransform -tps at 201 x 201 pixels across each
// image: the conecal and quadcal examples (8000 x 4500 and 5800 x 4900
// pixels) within 0.009 pixel, cone-projection sheets of 4 x 3 and 4 x 4
// degrees on 9000 x 9736 and 12000 x 9404 pixels within 0.03 pixel, and a
// 6 x 6 degree sheet on 9000 x 12629 pixels within 0.07 (0.04 with 33).
constexpr int default_grid = 25;
constexpr int smallest_grid = 2;
// GDAL's thin-plate spline solves one dense system over all points, so
// 100 x 100 points already take a while.
constexpr int largest_grid = 100;

struct export_options {
    std::string block_path;   // the coefficient file
    tooling::map_source map;  // --image and --size
    std::string output_path;  // -o; empty when not given
    output_kind kind = output_kind::none;  // from the option or from -o's extension
    int grid = 0;             // --grid; 0 when not given
    bool help = false;
    bool version = false;
};

// The output kind a file name asks for by its extension, case ignored:
// .wld .pgw .jgw .tfw -> world; .vrt -> vrt; .points -> points; any other
// -> none.   "map.PGW" -> world, "map.png.points" -> points, "map.txt" -> none
output_kind kind_of_name(const std::string& path);

// Parses argv[1..argc-1]. Returns false with error set to one line (without
// the program name) on a usage error: an unknown option, a missing value,
// blockview's refusals of --image, --size and of the block file, an empty
// -o name, two different
// output kinds, an -o name whose extension chooses no kind when no kind
// option is given, a --grid that is not a whole number 2..100, --grid with
// --world, no output chosen.
//   "--vrt --grid 9 cal.txt" -> vrt, grid 9
//   "-o map.pgw cal.txt" -> world;  "-o map.txt cal.txt" -> error
bool parse_export_options(int argc, const char* const* argv, export_options& options,
                          std::string& error);

// The text of --help.
extern const char* const blockexport_usage;

}  // namespace velorin
