// Finding the graticule crossings of a scanned map to a fraction of a
// pixel: from a few start crossings, each next crossing is predicted from
// the crossings already found around it, then measured on the image. Pure
// code over an image held by the caller: no process-wide state, no files.
//
// Pixels as the calibrators count them: X to the right, Y down, the centre
// of the top-left pixel at 0, 0. The graticule's lines are the multiples of
// the steps: crossing (row, col) lies at latitude row * lat_step and
// longitude col * lon_step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calibration.h"

namespace velorin::gridfind {

// The pixels the finder looks at: one ink value per pixel (0 paper, 255
// full ink), row after row from the top. Not owned.
struct image_view {
    int width = 0;
    int height = 0;
    const std::uint8_t* ink = nullptr;
};

// The graticule interval, in degrees (above 0).
struct graticule_step {
    double lat = 0;
    double lon = 0;
};

// A crossing of a parallel and a meridian, by its indexes.
struct node {
    long row = 0;  // latitude = row * lat_step
    long col = 0;  // longitude = col * lon_step
    bool operator==(const node&) const = default;
};

// An approximate crossing to start from: its node and the pixel clicked or
// predicted for it, within search pixels of the crossing.
struct start_crossing {
    node at;
    double x = 0;
    double y = 0;
};

// Why a crossing was not taken.
enum class miss_reason {
    outside_image,   // the predicted crossing lies outside the image
    no_line,         // no line where one of the two lines should run
    two_candidates,  // two lines of like strength within the search window
    poor_contrast,   // a line, too faint against the paper's own noise
    inconsistent,    // measured, but off from where its neighbours put it
};

// The words of a reason in the output: "outside the image", "no line
// there", "two candidates", "poor contrast", "off from its neighbours".
const char* reason_text(miss_reason reason);

// One crossing measured or given up.
struct crossing {
    node at;
    double lat = 0;          // degrees, row * lat_step
    double lon = 0;          // degrees, col * lon_step
    bool found = false;
    double x = 0;            // the crossing found, or the prediction when not found
    double y = 0;
    double contrast = 0;     // ink of the fainter line above the paper, 0..255
    double parallel_angle = 0;  // direction of the parallel, degrees from +X toward +Y
    double meridian_angle = 0;  // direction of the meridian, degrees from +X toward +Y
    double sigma = 0;        // uncertainty of the position, pixels (one standard deviation)
    miss_reason reason = miss_reason::no_line;  // when not found
    std::string detail;      // a few words more on the reason ("2.4 px off")
};

// How the finder starts: from start crossings (at least three not on one
// line), or from a rough coefficient block, which predicts every crossing.
struct find_request {
    graticule_step step;
    std::vector<start_crossing> starts;  // empty when block is used
    bool use_block = false;
    calibration block;
    double start_search = 10;  // pixels between a start and its crossing, at most
};

struct find_result {
    std::vector<crossing> crossings;  // found and missed, north to south, west to east
    int found = 0;
    double spacing = 0;  // the smaller distance between neighbouring crossings, pixels
};

// Closest crossings measured: neighbouring crossings nearer than this (in
// pixels) are refused as a step that makes no sense for the image.
constexpr double min_spacing = 24;
// Most crossings the finder measures.
constexpr long max_crossings = 200000;

// Finds the crossings. False with error set to one line when the request
// cannot start: fewer than three starts or all on one line, a step giving
// crossings closer than min_spacing pixels, more than max_crossings
// crossings on the image, a block that places no crossing on the image.
// A run that finds nothing is a success with found 0 (the caller says why,
// from the crossings' reasons).
bool find_crossings(const image_view& image, const find_request& request, find_result& result,
                    std::string& error);

// Measures one crossing near pixel (x, y) with the two lines running in the
// directions given (unit vectors need not be exact), searching search
// pixels either side, with arm the length of line either side of the
// crossing that is looked at. Used by find_crossings and by a snap to the
// crossing under a click. False with reason set when no crossing is taken.
struct measure_settings {
    double search = 6;    // pixels either side of the prediction
    double arm = 60;      // pixels of line looked at either side of the crossing
    double trusted = 0;   // of two lines in the window, the one this close to the
                          // prediction is taken (pixels; 0: neither, "two candidates")
};
bool measure_crossing(const image_view& image, double x, double y, double parallel_dx,
                      double parallel_dy, double meridian_dx, double meridian_dy,
                      const measure_settings& settings, crossing& result);

}  // namespace velorin::gridfind
