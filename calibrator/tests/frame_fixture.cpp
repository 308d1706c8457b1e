// A calibrator reduced to the frame, for the frame's tests: one angle and one
// pixel as calibration entry, a fixed block, and models simple enough to
// check by hand (pixel = degrees * 100, degrees = pixel / 100). The pixel
// 999 stands for a fit that fails.

#include <cstdint>

#include "block.h"
#include "console_state.h"
#include "frame.h"
#include "pixel.h"
#include "program.h"

using namespace velorin;

namespace {

// The fixture's block storage, sized as in rectcal and rectfree.
constexpr std::size_t fixture_result_size = 1024;
char fixture_result[fixture_result_size];

constexpr int32_t failing_pixel = 999;
constexpr double degrees_to_pixels = 100.0;

int32_t fixture_pixel_x(double, double longitude)
{
    return round_to_pixel(longitude * degrees_to_pixels);
}

int32_t fixture_pixel_y(double latitude, double)
{
    return round_to_pixel(latitude * degrees_to_pixels);
}

double fixture_longitude(double x, double)
{
    return x / degrees_to_pixels;
}

double fixture_latitude(double, double y)
{
    return y / degrees_to_pixels;
}

// The fixed block's vectors.
const double c_x[] = {100, 200, 0}, c_y[] = {5000, -400, 0};
const double c_long[] = {-0.5, 0.005, 0}, c_lat[] = {12.5, -0.0025, 0};

const calibrated_model fixture_model = {
    fixture_pixel_x, fixture_pixel_y, fixture_longitude, fixture_latitude,
    c_x,             c_y,             c_long,            c_lat,
    3,
};

int fixture_dialogue()
{
    print_banner("*                     Frame Test Calibrator                       *\n");
    double angle = calibrator_read_angle("Angle : ", -90.0, 90.0);
    int32_t pixel = calibrator_read_pixel("Pixel : ");
    bool fitted = pixel != failing_pixel;
    if (fitted) {
        block_begin(fixture_result, fixture_result_size);
        block_append_vector("C_X", c_x, 3);
        block_append_vector("C_Y", c_y, 3);
        block_append_vector("C_Long", c_long, 3);
        block_append_vector("C_Lat", c_lat, 3);
        block_append_a(angle);
    }
    return finish_calibration(fitted, fixture_model, angle, position_closing::standard);
}

}  // namespace

const program_texts texts = {"frame_fixture", "Runs the frame with a fixed block.\n",
                              "answers.txt"};

int main(int argc, char** argv)
{
    run_program(argc, argv, texts, fixture_dialogue);
}
