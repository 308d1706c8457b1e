// Runs every prepared example of examples/ through its program, the way the
// README tells users to, and checks what can be checked without trusting
// the program's own arithmetic:
// - a calibrator exits 0 and writes a complete coefficient block (read back
//   with the shared reader, it formats to the same bytes, in the program's
//   key order), and the block's model, evaluated from its printed
//   coefficients, puts each calibration point of the answer file on its
//   pixel within one pixel;
// - ed50conv exits 0, answers every position, and each answer lies within
//   20 m of the position that PROJ's Helmert shift for ED50 gives.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "block_file.h"
#include "block_format.h"
#include "session_texts.h"
#include "transcript.h"

namespace velorin {

namespace {

std::string example_text(const std::string& name)
{
    std::ifstream file(std::string(VELORIN_EXAMPLES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Degrees, minutes and seconds as typed in the answer files (all positive
// there) to decimal degrees.
constexpr double dms(double degrees, double minutes, double seconds = 0.0)
{
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

struct calibration_point {
    double latitude, longitude;  // decimal degrees
    double x, y;                 // pixel
};

struct calibrator_example {
    const char* program;
    const char* answers;    // file in examples/
    const char* output;     // the file name the answers give
    int terms;             // values per vector
    key_order order;       // in which the program writes its vectors
    std::vector<calibration_point> points;  // as the answer file gives them
    // Which direction passes exactly through the points the user typed:
    // geo to pixel where the user typed pixels, pixel to geo where the user
    // typed positions.
    bool user_typed_positions;
};

// The Freiburg sheet: the rectangle 47 50 to 48 10 N, 7 40 to 8 10 E, corners
// bottom-left, bottom-right, top-left.
const std::vector<calibration_point> freiburg = {
    {dms(47, 50), dms(7, 40), 240, 6102},
    {dms(47, 50), dms(8, 10), 6100, 6143},
    {dms(48, 10), dms(7, 40), 199, 266},
};

// Lake Constance: three landmarks, typed with decimal commas.
const std::vector<calibration_point> lake_constance = {
    {47.66340, 9.17580, 2037, 3314},
    {47.69410, 9.27130, 4311, 2278},
    {47.70520, 9.19560, 2530, 1858},
};

// Tyrol 1:200,000: latitudes 47 0, 47 15, 47 30 (rows), longitudes 10 30,
// 11 15, 12 0 (columns), points from the bottom-left row by row.
const std::vector<calibration_point> tyrol = {
    {47.0, 10.5, 570, 3759},   {47.0, 11.25, 3936, 3865},  {47.0, 12.0, 7303, 3939},
    {47.25, 10.5, 630, 2119},  {47.25, 11.25, 3980, 2225}, {47.25, 12.0, 7331, 2299},
    {47.5, 10.5, 689, 479},    {47.5, 11.25, 4024, 585},   {47.5, 12.0, 7359, 658},
};

// Kiel Bay chart: X 400, 2900, 5400 and Y 4700 (bottom), 2450, 200 (top),
// with the WGS84 position read at each grid point.
const std::vector<calibration_point> kiel_bay = {
    {dms(54, 21, 2.9), dms(9, 59, 4.8), 400, 4700},
    {dms(54, 20, 49.4), dms(10, 22, 9.1), 2900, 4700},
    {dms(54, 20, 31.5), dms(10, 45, 13.1), 5400, 4700},
    {dms(54, 33, 10.7), dms(9, 59, 22.3), 400, 2450},
    {dms(54, 32, 57.1), dms(10, 22, 33.5), 2900, 2450},
    {dms(54, 32, 39.1), dms(10, 45, 44.3), 5400, 2450},
    {dms(54, 45, 18.6), dms(9, 59, 40.1), 400, 200},
    {dms(54, 45, 4.9), dms(10, 22, 58.1), 2900, 200},
    {dms(54, 44, 46.7), dms(10, 46, 15.8), 5400, 200},
};

const calibrator_example calibrator_examples[] = {
    {"rectcal", "rectcal-answers.txt", "freiburg-sheet.txt", affine_terms, key_order::pixel_first,
     freiburg,
     false},
    {"rectfree", "rectfree-answers.txt", "lake-constance.txt", affine_terms,
     key_order::pixel_first, lake_constance, false},
    {"conecal", "conecal-answers.txt", "tyrol-200k.txt", biquad_terms, key_order::pixel_first,
     tyrol, false},
    {"quadcal", "quadcal-answers.txt", "kiel-bay-chart.txt", biquad_terms, key_order::geo_first,
     kiel_bay, true},
};

struct evaluated {
    double x, y;               // pixel of a position
    double longitude, latitude;  // position of a pixel
};

evaluated evaluate(const calibration& c, double lat, double lon, double x, double y)
{
    return {model_pixel_x(c, lat, lon), model_pixel_y(c, lat, lon), model_longitude(c, x, y),
            model_latitude(c, x, y)};
}

void PrintTo(const calibrator_example& example, std::ostream* out)
{
    *out << example.program << " < examples/" << example.answers;
}

class CalibratorExample : public testing::TestWithParam<calibrator_example> {};

TEST_P(CalibratorExample, WritesABlockWhoseModelHitsEveryCalibrationPoint)
{
    const calibrator_example& example = GetParam();
    transcript run = run_transcript(program_path(example.program), example_text(example.answers));

    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_EQ(1u, run.files.count(example.output)) << "no file " << example.output;
    // The file holds the block shown on the console after "Result:", with
    // CR LF line ends.
    std::size_t from = run.output.find(session::result_heading);
    ASSERT_NE(std::string::npos, from);
    from += session::result_heading.size();
    std::size_t to = run.output.find(session::file_prompt, from);
    ASSERT_NE(std::string::npos, to);
    const std::string shown = run.output.substr(from, to - from);
    const std::string& file = run.files.at(example.output);
    EXPECT_EQ(session::file_bytes(shown), file);
    // A complete block of finite coefficients, written exactly as the block
    // format has it in this program's key order.
    calibration block;
    std::string error;
    ASSERT_TRUE(parse_block(file, example.output, block, error)) << error;
    ASSERT_EQ(example.terms, block.terms);
    EXPECT_EQ(shown, format_block(block, example.order));

    // One pixel in degrees of latitude and longitude, from the points' own
    // spread (first point against the one farthest from it in each sense).
    double lat_per_pixel = 0.0, lon_per_pixel = 0.0;
    for (const auto& p : example.points) {
        const auto& q = example.points.front();
        double dlat = std::abs(p.latitude - q.latitude);
        double dlon = std::abs(p.longitude - q.longitude);
        double pixels = std::hypot(p.x - q.x, p.y - q.y);
        if (pixels > 0) {
            lat_per_pixel = std::max(lat_per_pixel, dlat / pixels);
            lon_per_pixel = std::max(lon_per_pixel, dlon / pixels);
        }
    }

    for (std::size_t i = 0; i < example.points.size(); ++i) {
        const calibration_point& p = example.points[i];
        SCOPED_TRACE("calibration point " + std::to_string(i));
        evaluated at = evaluate(block, p.latitude, p.longitude, p.x, p.y);
        if (example.user_typed_positions) {
            // quadcal: the pixel-to-geo model passes through what was typed.
            EXPECT_NEAR(p.longitude, at.longitude, lon_per_pixel);
            EXPECT_NEAR(p.latitude, at.latitude, lat_per_pixel);
        } else {
            EXPECT_NEAR(p.x, at.x, 1.0);
            EXPECT_NEAR(p.y, at.y, 1.0);
        }
        // And back: the position that the block gives for the pixel returns
        // to the pixel through the geo-to-pixel model (exactly for the affine
        // model; the two biquadratic directions are fitted separately).
        evaluated back = evaluate(block, at.latitude, at.longitude, 0, 0);
        EXPECT_NEAR(p.x, back.x, 1.0);
        EXPECT_NEAR(p.y, back.y, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, CalibratorExample, testing::ValuesIn(calibrator_examples),
                         [](const testing::TestParamInfo<calibrator_example>& info) {
                             return std::string(info.param.program);
                         });

// ---------------------------------------------------------------- ed50conv

// WGS84 positions of the ED50 positions of examples/ed50-positions.txt, in
// its order, by PROJ's three-parameter shift for ED50 (EPSG:1133, Helmert
// -87, -98, -121 m), PROJ 9.1.1:
//
//   printf '%s\n' '52.52 13.405 0 0' '50.11111111 8.68194444 0 0'
//     '48.13333333 11.58333333 0 0' '50.0875 14.4214 0 0'
//     '47.36666667 8.54166667 0 0' '51.05 13.74 0 0'
//     '48.20833333 16.37222222 0 0' '53.55 9.99166667 0 0' | cct -d 8 EPSG:1133
//
// (one command; the input is the file's degrees, minutes and seconds in
// decimal degrees).
struct proj_position {
    const char* place;
    double latitude, longitude;
};
const proj_position proj_helmert[] = {
    {"Berlin", 52.51931026, 13.40389276},   {"Frankfurt", 50.11029993, 8.68077371},
    {"Munich", 48.13249257, 11.58227824},   {"Prague", 50.08674238, 14.42037656},
    {"Zurich", 47.36577594, 8.54055474},    {"Dresden", 51.04926614, 13.73893714},
    {"Vienna", 48.20753620, 16.37128711},   {"Hamburg", 53.54931078, 9.99043831},
};

// Distance in metres between two nearby positions, on a sphere of the
// earth's mean radius (good to far better than a metre at these distances).
double metres_apart(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double metres_per_degree = 6371000.0 * std::numbers::pi / 180.0;
    double north = (lat2 - lat1) * metres_per_degree;
    double east = (lon2 - lon1) * metres_per_degree
                  * std::cos((lat1 + lat2) / 2.0 * std::numbers::pi / 180.0);
    return std::hypot(north, east);
}

TEST(Ed50convExample, EveryPositionWithin20MetresOfProj)
{
    transcript run = run_transcript(program_path("ed50conv"), example_text("ed50-positions.txt"));
    EXPECT_EQ(0, run.status);
    EXPECT_TRUE(run.files.empty());

    static const std::regex answer(
        "WGS84-Position is (-?[0-9]+\\.[0-9]{6}) \\([^)]*\\), (-?[0-9]+\\.[0-9]{6}) \\(");
    std::vector<std::pair<double, double>> answers;
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), answer), end; it != end;
         ++it)
        answers.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    ASSERT_EQ(std::size(proj_helmert), answers.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const proj_position& expected = proj_helmert[i];
        SCOPED_TRACE(expected.place);
        EXPECT_LT(metres_apart(expected.latitude, expected.longitude, answers[i].first,
                               answers[i].second),
                  20.0);
    }
}

}  // namespace

}  // namespace velorin
