// The dialogue that the four calibrators share: the banner box, the stop on
// an unsolvable system, the two test loops, the display of the coefficient
// block and the output-file dialogue. A calibrator calls print_banner, does
// its own entry, solving and block composition, then finish_calibration,
// which stops a failed fit or runs run_test_loops and save_result.
#pragma once

#include <cstdint>

#include "banner.h"
#include "position.h"

namespace velorin {

// The model functions a calibrator hands to the test loops.
using geo_to_pixel = int32_t (*)(double latitude, double longitude);
using pixel_to_geo = double (*)(double x, double y);

// Prints "\n\aEquations have no solution, perhaps illegal parameters?\n",
// the last words of a calibration whose fit failed. The dialogue then
// returns status_failed at once: no test loops, no block shown, no file.
void print_no_solution();

// A calibrator's model as the end of its dialogue takes it: the four
// functions of the test loops and the four coefficient vectors, terms
// values each.
struct calibrated_model {
    geo_to_pixel pixel_x;
    geo_to_pixel pixel_y;
    pixel_to_geo longitude;
    pixel_to_geo latitude;
    const double* c_x;
    const double* c_y;
    const double* c_long;
    const double* c_lat;
    int terms;
};

// read_pixel and read_angle for a calibrator: when standard input has ended
// the program ends at once with status 1 (end_on_lost_input).
int32_t calibrator_read_pixel(const char* prompt);
double calibrator_read_angle(const char* prompt, double low, double high);

// Runs the geo-to-pixel loop and then the pixel-to-geo loop, each until the
// answer "E"; positions are shown with print_position in the given form.
void run_test_loops(geo_to_pixel pixel_x, geo_to_pixel pixel_y, pixel_to_geo longitude,
                    pixel_to_geo latitude, position_closing closing);

// Shows result_text and asks for a file name until the block is written to
// a file of that name, with CRLF line ends. Names of up to
// file_name_size - 1 bytes are taken whole; a longer word is refused. A
// name that cannot be created or written is answered with its message and
// the rest of its line is dropped, so the next name comes from the next
// line; a file that could not be written whole is removed.
constexpr int file_name_size = 4096;
void save_result();

// The end of every calibrator's dialogue, after its entry, its fit and the
// composition of its block; returns the dialogue's status. When the fit
// failed (fitted false), or succeeded but left a value that is not finite
// in a vector or in a (equal pixels for two calibration points make the
// inversion divide by zero: C_Long = [-Inf, Inf, ...]), print_no_solution
// and status_failed. Otherwise run_test_loops with the model's functions,
// positions shown in the given form, then save_result, and status_done.
int finish_calibration(bool fitted, const calibrated_model& model, double a,
                       position_closing closing);

}  // namespace velorin
