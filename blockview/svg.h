// The overlay as an SVG document: the map image (when given), and four
// layers, each a group with an id: the round-trip shading ("round-trip",
// nine-value models), the graticule lines ("graticule"), their labels
// ("labels") and the legend of the shading ("legend").
//
// SVG user units are image pixels: the image covers 0..width and
// 0..height, and the model pixel (x, y) is drawn at the pixel's centre,
// (x + 0.5, y + 0.5). The labels and the legend stand in a margin around
// the image, so they never cover the map; the viewBox takes in the margin,
// and width and height of 100% let a browser scale the whole drawing to its
// window. Without labels and legend there is no margin and the viewBox is
// the image.
#pragma once

#include <string>
#include <vector>

#include "block_file.h"
#include "graticule.h"
#include "round_trip.h"

namespace velorin {

// The layers, as bits of overlay_picture::layers.
constexpr unsigned layer_graticule = 1;
constexpr unsigned layer_labels = 2;
constexpr unsigned layer_round_trip = 4;
constexpr unsigned layer_legend = 8;
constexpr unsigned all_layers = layer_graticule | layer_labels | layer_round_trip | layer_legend;
// Their names, as group ids and in --layers, in the order of the bits.
constexpr const char* layer_names = "graticule, labels, round-trip, legend";

// The bit of a layer name ("labels" -> layer_labels); 0 for no layer.
unsigned layer_named(const std::string& name);

struct overlay_picture {
    int width = 0, height = 0;     // image pixels
    std::string image_href;        // the image's reference from the document; empty: no image
    std::string title;             // shown as the document title; any bytes
    std::vector<grid_line> lines;  // the traced graticule
    bool has_round_trip = false;   // a nine-value model: round_trip is filled
    round_trip_grid round_trip;
    unsigned layers = all_layers;  // layers to draw; round-trip and legend need has_round_trip
};

// The drawing's extent in SVG units: the image and its margin.
struct svg_view {
    double left = 0, top = 0, width = 0, height = 0;
};

// The viewBox of the picture: the image, and whole-pixel margins around it
// for the labels (left and right about 6.5 label heights, top and bottom
// about 1.6) and to the right for the legend; none when neither is drawn.
svg_view picture_view(const overlay_picture& picture);

// The whole document, UTF-8, ending with a line end.
std::string render_svg(const overlay_picture& picture);

// A file path as a URI reference: bytes other than letters, digits and
// - . _ ~ / are written %XX (upper-case hex):
//   "maps/Blatt 12#a.png" -> "maps/Blatt%2012%23a.png"
std::string path_as_uri(const std::string& path);

}  // namespace velorin
