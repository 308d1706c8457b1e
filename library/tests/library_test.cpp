// The library face against the routines the dialogue programs run: every
// answer of a function is held against what the console routine or the
// affine calibrators' model gives for the same line, position or pixel,
// over many random cases, so the two cannot drift apart.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "affine.h"
#include "block.h"
#include "calibrator_state.h"
#include "capture.h"
#include "entry.h"
#include "position.h"
#include "rectangular_state.h"
#include "typed_lines.h"
#include "velorin_library.h"

namespace velorin {

// The calibrator whose routines the library is compared with.
using namespace rectangular;

namespace {

// Each entry test draws this many random lines; the model test makes a tenth as many random models
// with ten points each, so it also checks this many points.
constexpr int random_cases = 5000;

// Compares the bit patterns rather than using ==, so the library must give exactly the routine's
// double: -0.0 and +0.0 differ, and NaN matches only an identical NaN.
bool same_bits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What read_angle does with the line as the whole input: accepted (value
// returned), the exit answer, or refused (bell, the prompt again, and then
// the end of input).
int dialogue_angle(const std::string& line, double limit, double& value, std::string& out)
{
    start_input(line + "\n");
    // The limit is symmetric: the test passes 90 for a latitude and 180 for a longitude, so "91"
    // is refused only as a latitude.
    out = capture_output([&] { value = read_angle("P: ", -limit, limit); });
    // Exit is checked before input_ended, so an exit answer counts as exit whatever became of the
    // input.
    if (exit_requested)
        return velorin_exit;
    return input_ended ? velorin_refused : velorin_accepted;
}

// Same as dialogue_angle for the pixel entry, which takes no bounds.
int dialogue_pixel(const std::string& line, int32_t& value, std::string& out)
{
    start_input(line + "\n");
    out = capture_output([&] { value = read_pixel("P: "); });
    if (exit_requested)
        return velorin_exit;
    return input_ended ? velorin_refused : velorin_accepted;
}

// Every random line is read both as a latitude and as a longitude, and the library's answer must
// equal the dialogue's. The value is compared only when accepted; a refusal must print exactly one
// prompt, the bell and one more prompt, and must come with a reason.
TEST(LibraryEntry, AnglesAnswerAsTheAngleEntry)
{
    std::mt19937 random(2611);
    for (int i = 0; i < random_cases; ++i) {
        std::string line = typed_line(random);
        for (int kind : {velorin_latitude, velorin_longitude}) {
            SCOPED_TRACE("line '" + line + "', kind " + std::to_string(kind));
            double expected = 0;
            std::string out;
            int answer = dialogue_angle(line, kind == velorin_latitude ? 90.0 : 180.0, expected, out);
            // The -7 start makes a value the library never wrote show up as a mismatch.
            double value = -7;
            int reason = velorin_no_refusal;
            // ASSERT, not EXPECT: the checks below depend on the answer, so the test stops at the
            // first line that disagrees.
            ASSERT_EQ(answer, velorin_read_angle(line.data(), line.size(), kind, &value, &reason));
            if (answer == velorin_accepted) {
                EXPECT_TRUE(same_bits(expected, value)) << expected << " vs " << value;
            }
            if (answer == velorin_refused) {
                EXPECT_EQ("P: \aP: ", out);
                EXPECT_NE(velorin_no_refusal, reason);
            }
        }
    }
}

// The pixel entry prints nothing that is compared here; only the answer, the value when accepted,
// and that a refusal carries a reason.
TEST(LibraryEntry, PixelsAnswerAsThePixelEntry)
{
    std::mt19937 random(2612);
    for (int i = 0; i < random_cases; ++i) {
        std::string line = typed_line(random);
        SCOPED_TRACE("line '" + line + "'");
        int32_t expected = 0;
        std::string out;
        int answer = dialogue_pixel(line, expected, out);
        int32_t value = -7;
        int reason = velorin_no_refusal;
        ASSERT_EQ(answer, velorin_read_pixel(line.data(), line.size(), &value, &reason));
        if (answer == velorin_accepted) {
            EXPECT_EQ(expected, value);
        }
        if (answer == velorin_refused) {
            EXPECT_NE(velorin_no_refusal, reason);
        }
    }
}

// One hand-picked line with the answer and refusal reason the library must give for it.
struct refusal_case {
    std::string line;
    int kind;  // velorin_latitude, velorin_longitude, or -1 for a pixel
    int answer;
    int reason;
};

TEST(LibraryEntry, SaysWhyALineIsRefused)
{
    // Worked bounds: "90 0 1" is one second past 90 and so outside a latitude; "47,5" with 76
    // spaces is 80 characters and too long, with 75 it is 79 and accepted; 2147483648 and
    // -2147483649 are one past the int32 range; "-1" has a reason of its own, while "12,5" is
    // accepted as a pixel.
    const refusal_case cases[] = {
        {"47 60", velorin_latitude, velorin_refused, velorin_minutes_range},
        {"47 -30", velorin_latitude, velorin_refused, velorin_minutes_range},
        {"47 30 60", velorin_latitude, velorin_refused, velorin_seconds_range},
        {"90 0 1", velorin_latitude, velorin_refused, velorin_outside_bounds},
        {"91", velorin_latitude, velorin_refused, velorin_outside_bounds},
        {"91", velorin_longitude, velorin_accepted, velorin_no_refusal},
        {"abc", velorin_latitude, velorin_refused, velorin_no_number},
        {"", velorin_latitude, velorin_refused, velorin_no_number},
        {" E", velorin_latitude, velorin_refused, velorin_no_number},
        {"47,5" + std::string(76, ' '), velorin_latitude, velorin_refused, velorin_too_long},
        {"47,5" + std::string(75, ' '), velorin_latitude, velorin_accepted, velorin_no_refusal},
        {"E", velorin_latitude, velorin_exit, velorin_no_refusal},
        {"e5", velorin_longitude, velorin_exit, velorin_no_refusal},
        {"-1", -1, velorin_refused, velorin_minus_one},
        {"2147483648", -1, velorin_refused, velorin_outside_32_bits},
        {"-2147483649", -1, velorin_refused, velorin_outside_32_bits},
        {"x1", -1, velorin_refused, velorin_no_number},
        {"", -1, velorin_refused, velorin_no_number},
        {std::string(80, '1'), -1, velorin_refused, velorin_too_long},
        {"Exit", -1, velorin_exit, velorin_no_refusal},
        {"12,5", -1, velorin_accepted, velorin_no_refusal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line '" + c.line + "'");
        int reason = velorin_no_refusal;
        double angle = 0;
        int32_t pixel = 0;
        // A negative kind selects the pixel reader; otherwise kind is passed on as the angle's
        // kind.
        int answer = c.kind < 0 ? velorin_read_pixel(c.line.data(), c.line.size(), &pixel, &reason)
                                : velorin_read_angle(c.line.data(), c.line.size(), c.kind, &angle,
                                                     &reason);
        EXPECT_EQ(c.answer, answer);
        EXPECT_EQ(c.reason, reason);
    }
}

// Only the first line is read: the "99" after it would be outside a latitude and the "-1" would be
// refused, yet both texts are accepted with the first line's value, 47 30 giving 47.5.
TEST(LibraryEntry, TheFirstLineOfATextIsTheLine)
{
    const std::string text = "47 30\n99";
    double value = 0;
    int reason = velorin_no_refusal;
    EXPECT_EQ(velorin_accepted, velorin_read_angle(text.data(), text.size(), velorin_latitude,
                                                   &value, &reason));
    EXPECT_EQ(47.5, value);
    const std::string pixel_text = "12\n-1";
    int32_t pixel = 0;
    EXPECT_EQ(velorin_accepted, velorin_read_pixel(pixel_text.data(), pixel_text.size(), &pixel,
                                                   &reason));
    EXPECT_EQ(12, pixel);
}

// A random affine model of a map some thousands of pixels wide, set in the
// calibrators' arrays and in a library block alike.
void random_affine(std::mt19937& random, double* block)
{
    // Scales of 200 to 20000 pixels a degree, skews up to 5% of the scale, and an origin with
    // latitude in -80..80 and longitude in -160..160.
    std::uniform_real_distribution<double> scale(200, 20000);
    std::uniform_real_distribution<double> skew(-0.05, 0.05);
    std::uniform_real_distribution<double> origin(-80, 80);
    double lat0 = origin(random);
    double lon0 = 2 * origin(random);
    double sx = scale(random);
    double sy = scale(random);
    double kx = skew(random) * sx;
    double ky = skew(random) * sy;
    C_X[1] = sx;
    C_X[2] = kx;
    // Constant chosen so that (lat0, lon0) lands on pixel x 0: C_X[1] multiplies longitude and
    // C_X[2] latitude.
    C_X[0] = -sx * lon0 - kx * lat0;
    // Pixel y falls as latitude rises; here C_Y[1] multiplies latitude and C_Y[2] longitude, and
    // C_Y[0] again puts the origin on y 0.
    C_Y[1] = -sy;
    C_Y[2] = ky;
    C_Y[0] = sy * lat0 - ky * lon0;
    // Fills C_Long and C_Lat from C_X and C_Y, so it must run before the copy into the block
    // below.
    affine_invert();
    // The block holds four vectors of nine values at offsets 0, 9, 18 and 27; an affine model uses
    // only the first three of each, the rest stay zero.
    std::fill(block, block + VELORIN_BLOCK_VALUES, 0.0);
    for (int k = 0; k < 3; ++k) {
        block[k] = C_X[k];
        block[9 + k] = C_Y[k];
        block[18 + k] = C_Long[k];
        block[27 + k] = C_Lat[k];
    }
}

TEST(LibraryModel, EvaluatesAndFormatsAsTheTestLoops)
{
    std::mt19937 random(2613);
    std::uniform_real_distribution<double> lat(-90, 90);
    std::uniform_real_distribution<double> lon(-180, 180);
    // Pixels reach below zero and far beyond any map, so positions off the sheet are compared as
    // well.
    std::uniform_int_distribution<int32_t> pixel(-20000, 200000);
    // The order matters: the index into this array is passed to the library as its form number.
    const position_closing closings[] = {position_closing::standard, position_closing::quadrant,
                                         position_closing::converter};
    for (int i = 0; i < random_cases / 10; ++i) {
        double block[VELORIN_BLOCK_VALUES];
        random_affine(random, block);
        for (int j = 0; j < 10; ++j) {
            double la = lat(random);
            double lo = lon(random);
            int32_t x = 0;
            int32_t y = 0;
            velorin_pixel_of(block, 3, la, lo, &x, &y);
            EXPECT_EQ(affine_pixel_x(la, lo), x);
            EXPECT_EQ(affine_pixel_y(la, lo), y);

            // Integer pixels passed as doubles, as the test loops give them.
            double px = pixel(random);
            double py = pixel(random);
            double position_lat = 0;
            double position_lon = 0;
            velorin_position_of(block, 3, px, py, &position_lat, &position_lon);
            EXPECT_TRUE(same_bits(affine_latitude(px, py), position_lat));
            EXPECT_TRUE(same_bits(affine_longitude(px, py), position_lon));

            int form = j % 3;
            std::string shown = capture_output([&] {
                print_position(position_lat, position_lon, closings[form]);
            });
            char text[position_text_size];
            std::size_t length =
                velorin_format_position(position_lat, position_lon, form, text, sizeof text);
            EXPECT_EQ(shown, std::string(text, length));
        }
    }
}

TEST(LibraryModel, TheDescribedAffineExample)
{
    // C_X = (-8900, 1000, 0), C_Y = (49100, -1000, 0) and their inverse:
    // latitude 48.5, longitude 9.5 is pixel (600, 600) and back.
    double block[VELORIN_BLOCK_VALUES] = {};
    const double c_x[] = {-8900, 1000, 0};
    const double c_y[] = {49100, -1000, 0};
    const double c_long[] = {8.9, 0.001, 0};
    const double c_lat[] = {49.1, -0.001, 0};
    for (int k = 0; k < 3; ++k) {
        block[k] = c_x[k];
        block[9 + k] = c_y[k];
        block[18 + k] = c_long[k];
        block[27 + k] = c_lat[k];
    }
    int32_t x = 0;
    int32_t y = 0;
    velorin_pixel_of(block, 3, 48.5, 9.5, &x, &y);
    EXPECT_EQ(600, x);
    EXPECT_EQ(600, y);
    double lat = 0;
    double lon = 0;
    // Worked back: longitude 8.9 + 0.001 * 600 = 9.5 and latitude 49.1 - 0.001 * 600 = 48.5,
    // checked only to 1e-12 because 0.001 is not exact in binary.
    velorin_position_of(block, 3, 600, 600, &lat, &lon);
    EXPECT_NEAR(48.5, lat, 1e-12);
    EXPECT_NEAR(9.5, lon, 1e-12);
    char text[position_text_size];
    std::size_t length = velorin_format_position(lat, lon, velorin_form_standard, text, sizeof text);
    EXPECT_EQ("48.500000 (48\xa1" "30'0.00\"N), 9.500000 (9\xa1" "30'0.00\"E):",
              std::string(text, length));
    // The exact example returns to pixel (600, 600), so the round trip gives zero.
    EXPECT_EQ(0.0, velorin_round_trip(block, 3, 600, 600));
}

// The calibrator's own block writer fills result_text; the library's text must match it byte for
// byte, read back with three terms, and write the same text again. A is random and travels in
// block[VELORIN_BLOCK_A].
TEST(LibraryBlock, WritesTheCalibratorsBlockAndReadsItBack)
{
    std::mt19937 random(2614);
    for (int i = 0; i < 200; ++i) {
        double block[VELORIN_BLOCK_VALUES];
        random_affine(random, block);
        A = std::uniform_real_distribution<double>(-90, 90)(random);
        block[VELORIN_BLOCK_A] = A;
        static char storage[4096];
        block_begin(storage, sizeof storage);
        block_append_vector("C_X", C_X, 3);
        block_append_vector("C_Y", C_Y, 3);
        block_append_vector("C_Long", C_Long, 3);
        block_append_vector("C_Lat", C_Lat, 3);
        block_append_a(A);
        char text[4096];
        std::size_t length = velorin_block_text(block, 3, 0, text, sizeof text);
        ASSERT_EQ(std::string(result_text), std::string(text, length));

        double read[VELORIN_BLOCK_VALUES];
        int terms = 0;
        char error[200];
        // The file name is used only in messages; the 0 asks for a NaN to be refused, as the next
        // test shows.
        ASSERT_EQ(1, velorin_read_block(text, length, "cal.txt", 0, read, &terms, error,
                                        sizeof error));
        EXPECT_EQ(3, terms);
        char again[4096];
        std::size_t again_length = velorin_block_text(read, terms, 0, again, sizeof again);
        EXPECT_EQ(std::string(text, length), std::string(again, again_length));
    }
}

TEST(LibraryBlock, RefusesAsTheBlockReader)
{
    const std::string text =
        "                      C_X         : [ 1.0000000000E+02,  2.0000000000E+02,  0.0000000000E+00],\n"
        "                      C_Y         : [ 5.0000000000E+03,               NaN,  0.0000000000E+00],\n"
        "                      C_Long      : [-5.0000000000E-01,  5.0000000000E-03,  0.0000000000E+00],\n"
        "                      C_Lat       : [ 1.2500000000E+01, -2.5000000000E-03,  0.0000000000E+00],\n"
        "                      A           : 0.0,\n\n";
    double block[VELORIN_BLOCK_VALUES];
    int terms = 0;
    char error[200];
    // NaN in C_Y[1] on the text's second line: the reader refuses and names file, line and value.
    EXPECT_EQ(0, velorin_read_block(text.data(), text.size(), "cal.txt", 0, block, &terms, error,
                                    sizeof error));
    EXPECT_EQ(std::string("cal.txt:2: C_Y[1] is NaN: the calibration has no usable model"), error);
    // A file to copy may hold it.
    EXPECT_EQ(1, velorin_read_block(text.data(), text.size(), "cal.txt", 1, block, &terms, error,
                                    sizeof error));
    // C_Y starts at 9, so C_Y[1] is block[10]; with the flag 1 the NaN is kept and the error text
    // is left empty.
    EXPECT_TRUE(std::isnan(block[10]));
    EXPECT_EQ(std::string(""), error);
}

TEST(LibraryText, ATooSmallBufferGetsTheBeginningAndTheWholeLength)
{
    // Ten bytes hold the first nine characters and a terminator; the return is still the length of
    // the whole text.
    char text[10];
    std::size_t length = velorin_format_position(48.5, 9.5, velorin_form_converter, text, sizeof text);
    // The converter form has no closing colon, unlike the standard form shown earlier.
    EXPECT_EQ(std::strlen("48.500000 (48\xa1" "30'0.00\"N), 9.500000 (9\xa1" "30'0.00\"E)"), length);
    EXPECT_EQ(std::string("48.500000"), text);
    // With no buffer the call only measures, so a caller can size a buffer first.
    EXPECT_EQ(length, velorin_format_position(48.5, 9.5, velorin_form_converter, nullptr, 0));
}

// The described example as lsqcal's point list (QGIS pixels: X + 0.5,
// -(Y + 0.5)); three points fit the affine model exactly.
const char example_points[] =
    "mapX,mapY,sourceX,sourceY,enable\n"
    "9,48,100.5,-1100.5,1\n"
    "10,48,1100.5,-1100.5,1\n"
    "9,49,100.5,-100.5,1\n";

struct lsqcal_answer {
    int status;
    std::string block, report, error;
};

// Each length must stay below its buffer's size, showing that no output was cut short.
lsqcal_answer run_lsqcal(const std::string& points, const std::vector<const char*>& arguments)
{
    static char block[1 << 12];
    static char report[1 << 16];
    static char error[1 << 12];
    std::size_t block_length = 0;
    std::size_t report_length = 0;
    std::size_t error_length = 0;
    int status = velorin_lsqcal(points.data(), points.size(), arguments.data(),
                                static_cast<int>(arguments.size()), block, sizeof block,
                                &block_length, report, sizeof report, &report_length, error,
                                sizeof error, &error_length);
    EXPECT_LT(block_length, sizeof block);
    EXPECT_LT(report_length, sizeof report);
    EXPECT_LT(error_length, sizeof error);
    return {status, block, report, error};
}

// lsqcal's fit of the three example points must recover the described affine example; e.g. 9 E, 48
// N gives x = -8900 + 9000 = 100, y = 49100 - 48000 = 1100, matching the points' 100.5 and
// -1100.5.
TEST(LibraryLsqcal, FitsThePointsAsLsqcal)
{
    lsqcal_answer answer = run_lsqcal(example_points, {"--model", "affine"});
    ASSERT_EQ(0, answer.status) << answer.error;
    EXPECT_EQ("", answer.error);
    double block[VELORIN_BLOCK_VALUES];
    int terms = 0;
    char error[200];
    ASSERT_EQ(1, velorin_read_block(answer.block.data(), answer.block.size(), "fit", 0, block,
                                    &terms, error, sizeof error));
    EXPECT_EQ(3, terms);
    const double expected[] = {-8900, 1000, 0, 49100, -1000, 0, 8.9, 0.001, 0, 49.1, -0.001, 0};
    // The expected values are packed three a vector, the block nine a vector; the tolerance is
    // relative, 1e-9 times one plus the size of the value.
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(expected[3 * v + k], block[9 * v + k], 1e-9 * (1 + std::fabs(expected[3 * v + k])));
    // The report is a JSON object whose source is standard input, as the points came from memory
    // rather than a file.
    EXPECT_EQ('{', answer.report.front());
    EXPECT_NE(std::string::npos, answer.report.find("\"source\": \"standard input\""))
        << answer.report.substr(0, 200);
}

TEST(LibraryLsqcal, RefusesAsLsqcal)
{
    // An unknown model is a usage error with status 2 and no block written.
    lsqcal_answer usage = run_lsqcal(example_points, {"--model", "cone"});
    EXPECT_EQ(2, usage.status);
    EXPECT_EQ("lsqcal: --model: 'cone' is not affine or biquad (see lsqcal --help)\n", usage.error);
    EXPECT_EQ("", usage.block);
    // One point is too few for a fit: status 1 and no report.
    lsqcal_answer too_few = run_lsqcal("mapX,mapY,sourceX,sourceY\n9,48,100.5,-1100.5\n", {});
    EXPECT_EQ(1, too_few.status);
    EXPECT_EQ("", too_few.report);
    lsqcal_answer bad = run_lsqcal("mapX,mapY,sourceX,sourceY\n9,48,abc,-1100.5\n", {});
    EXPECT_EQ(1, bad.status);
    EXPECT_EQ(0u, bad.error.find("lsqcal: standard input:2: ")) << bad.error;
}

}  // namespace

}  // namespace velorin
