// The size in pixels of the map a tool works over: given with --size WxH,
// or read from the header of its image (--image PATH). blockview and
// blockexport read both options here, so that they take and refuse them
// alike.
#pragma once

#include <string>

namespace velorin::tooling {

// What --image and --size gave.
struct map_source {
    std::string image_path;     // empty when --image is not given
    int width = 0, height = 0;  // pixels; 0 when --size is not given
};

// Most pixels per side that --size takes and an image header may give.
constexpr int largest_map_side = 1 << 30;

// Reads one option into map: "--image" (a file name, not empty) or
// "--size" (two whole numbers 1..2^30 joined by 'x' or 'X'). False with
// error set to one line for a refused value; true and nothing done for any
// other name.
//   "--size 1000x800" -> 1000, 800    "--size 1000" -> error
//   "--size 2000000000x10" -> error: above the limit of 2^30 pixels
//   "--image ''" -> "option '--image' has an empty file name"
bool read_map_option(const std::string& name, const std::string& value, map_source& map,
                     std::string& error);

// Whether this build reads the size of TIFF images (the native builds,
// with libtiff; not the WebAssembly build).
bool reads_tiff_sizes();

// Reads width and height from the file at path:
//   PNG: the IHDR chunk that follows the 8-byte signature (width and height
//        as 4-byte big-endian numbers at bytes 16 and 20);
//   JPEG: the first start-of-frame marker (FFC0..FFCF except FFC4, FFC8 and
//        FFCC), reached by stepping over the segments before it; height and
//        width as 2-byte big-endian numbers after the sample precision;
//   TIFF and BigTIFF (either byte order): the ImageWidth and ImageLength of
//        the first image, read by libtiff.
// Returns true with both sizes 1..2^30. Otherwise false, with error set to
// "PATH: <reason>" (cannot be read, not a PNG, JPEG or TIFF file, damaged
// header).
bool read_image_size(const std::string& path, int& width, int& height, std::string& error);

// How the size of the map was found.
enum class map_size_found { yes, not_given, unreadable };

// The map's size: map.width x map.height when --size gave them (not 0),
// else the image's own. not_given, with error "the map size is unknown:
// give --image PATH or --size WxH", when neither was given (a usage error);
// unreadable, with read_image_size's error, when the image's header could
// not be read.
//   (4000, 3000, "") -> yes, 4000 x 3000    (0, 0, "") -> not_given
map_size_found map_size(const map_source& map, int& width, int& height, std::string& error);

}  // namespace velorin::tooling
