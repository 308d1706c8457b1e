// Synthetic scans of map sheets for the tests and the benchmark of
// gridfind: a graticule drawn with PROJ's projection of every line, so that
// the pixel of each crossing is known to far below a thousandth of a pixel,
// then blurred, lit unevenly, cluttered with roads, rivers, contours and
// lettering, and given noise, as a scan is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velorin::sheet {

struct rgb {
    double r = 0, g = 0, b = 0;  // 0..255
};

enum class graticule_kind {
    full_lines,  // every parallel and meridian drawn across the sheet
    crosses,     // small crosses at the crossings, ticks on the neatline
};

struct plan {
    std::string projection;         // a PROJ string, "+proj=lcc ... +ellps=WGS84"
    double lat0 = 0, lat1 = 0;      // the neatline: south and north, multiples of step_lat
    double lon0 = 0, lon1 = 0;      // west and east, multiples of step_lon
    double step_lat = 0, step_lon = 0;
    double metres_per_pixel = 0;    // of the projection's plane
    double margin = 120;            // collar around the neatline, pixels
    double rotation = 0;            // degrees, the scan turned clockwise on the screen
    double scale_y = 1;             // Y stretched against X (1.003: 0.3 %)
    graticule_kind kind = graticule_kind::full_lines;
    double arm = 22;                // pixels of each arm of a cross
    double line_width = 1.6;        // pixels
    rgb ink{20, 20, 20};
    rgb paper{248, 246, 238};
    double blur = 0.9;              // Gaussian sigma, pixels
    double noise = 3;               // Gaussian sigma per channel, 0..255 levels
    double uneven = 0.15;           // light falling off to the corners, fraction
    int clutter = 0;                // roads, rivers and contours across the sheet
    int labels = 0;                 // runs of lettering inside the sheet
    bool collar_labels = true;      // degree labels beside the neatline
    bool letter_over_crossing = false;  // one run of lettering on a crossing near the middle
    unsigned seed = 1;
};

// A crossing of the graticule and its exact pixel.
struct truth {
    double lat = 0, lon = 0;
    double x = 0, y = 0;
    bool covered = false;  // lettering lies on it
};

struct drawing {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows from the top
    std::vector<truth> crossings;   // every crossing on or inside the neatline
};

// Draws the sheet. False with error when PROJ refuses the projection.
bool draw(const plan& s, drawing& out, std::string& error);

// The exact pixel of a position on the sheet drawn from s (as draw places it).
bool pixel_of(const plan& s, double lat, double lon, double& x, double& y, std::string& error);

// Image files of a drawing, with the field's libraries.
std::string png_bytes(const drawing& d);
std::string jpeg_bytes(const drawing& d, int quality);
enum class tiff_layout { strips_none, strips_lzw, tiles_deflate, grey16_lzw, palette_deflate };
std::string tiff_bytes(const drawing& d, tiff_layout layout);

}  // namespace velorin::sheet
