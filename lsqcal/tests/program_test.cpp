// lsqcal as a command: the block file's bytes, the report, every refusal
// and usage error, the blunder on a PROJ-drawn sheet, --help and --version.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "block_file.h"
#include "point_list.h"
#include "transcript.h"

namespace velorin {

namespace {

transcript run_lsqcal(const std::vector<std::string>& arguments, const std::string& input = "",
                      const std::map<std::string, std::string>& files = {})
{
    run_options options;
    options.arguments = arguments;
    options.files_before = files;
    return run_transcript(program_path("lsqcal"), input, options);
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string line_of(const std::string& text, const std::string& start)
{
    std::size_t at = text.find("\n" + start);
    if (at == std::string::npos)
        return "";
    std::size_t end = text.find('\n', at + 1);
    return text.substr(at + 1, end - at - 1);
}

// Four corners of a one-degree rectangle (48..49 N, 9..10 E) on a
// 1000-pixel square, and its centre with X read one pixel off. By hand,
// with lon' = lon - 9.5 and lat' = lat - 48.5 (+-0.5 at the corners, 0 at
// the centre; the design is orthogonal):
//   C_X: slope in lon = sum lon' X / sum lon'^2 = 1000, in lat 0, mean X
//        3001 / 5 = 600.2, so C_X = (600.2 - 1000 * 9.5, 1000, 0)
//        = (-8899.8, 1000, 0); dX is +0.2 at the corners, -0.8 at the centre.
//   C_Y: exact, (600 + 1000 * 48.5, -1000, 0) = (49100, -1000, 0).
//   C_Long: x' = x - 600.2, y' = y - 600 are orthogonal (sum x'y' = 0),
//        sum x'^2 = 2 * 500.2^2 + 2 * 499.8^2 + 0.8^2 = 1000000.8 and
//        sum x' lon' = 1000, so the slope is 1000 / 1000000.8
//        = 9.99999200000640e-4 and the constant 9.5 - 600.2 * slope
//        = 8.89980048015962 (bc -l); the slope in y is 0.
//   C_Lat: sum y' lat' = -1000 over sum y'^2 = 1000000: (49.1, -0.001, 0).
//   A = atan(-0 / 1000) = -0, written 0.0.
// Leverages: 1/5 + 0.25 + 0.25 = 0.7 at a corner, 0.2 at the centre, so
// the leave-one-out distances are 0.2 / 0.3 = 0.67 and 0.8 / 0.8 = 1.00.
// The metres (a corner's longitude is off by 0.0001996 or 0.0002004
// degrees, the centre's by 0.0008) are PROJ's geod on WGS 84.
const char* const five_points = "# four corners and the centre; the centre's X read one pixel off\n"
                                "48 9 100 1100\n"
                                "48 10 1100 1100\n"
                                "49 9 100 100\n"
                                "49 10 1100 100\n"
                                "48.5 9.5 601 600\n";

TEST(LsqcalProgram, BlockFileOfAHandWorkedFit)
{
    transcript t = run_lsqcal({"-o", "map.txt", "five.txt"}, "", {{"five.txt", five_points}});
    ASSERT_EQ(0, t.status) << t.error_output;
    EXPECT_EQ("", t.error_output);
    const std::string expected =
        "                      C_X         : [-8.8998000000E+03,  1.0000000000E+03,  0.0000000000E+00],\r\n"
        "                      C_Y         : [ 4.9100000000E+04, -1.0000000000E+03,  0.0000000000E+00],\r\n"
        "                      C_Long      : [ 8.8998004802E+00,  9.9999920000E-04,  0.0000000000E+00],\r\n"
        "                      C_Lat       : [ 4.9100000000E+01, -1.0000000000E-03,  0.0000000000E+00],\r\n"
        "                      A           : 0.0,\r\n"
        "\r\n";
    ASSERT_EQ(1u, t.files.count("map.txt"));
    EXPECT_EQ(expected, t.files["map.txt"]);
    EXPECT_EQ(2u, t.files.size());  // five.txt and map.txt: no temporary file is left

    const char* rows[] = {
        "    1      2   48.000000     9.000000        100       1100    0.20    0.00    0.20    14.9     0.67",
        "    2      3   48.000000    10.000000       1100       1100    0.20    0.00    0.20    15.0     0.67",
        "    3      4   49.000000     9.000000        100        100    0.20    0.00    0.20    14.6     0.67",
        "    4      5   49.000000    10.000000       1100        100    0.20    0.00    0.20    14.7     0.67",
        "    5      6   48.500000     9.500000        601        600   -0.80    0.00    0.80    59.1     1.00",
    };
    for (const char* row : rows)
        EXPECT_NE(std::string::npos, t.output.find(std::string("\n") + row + "\n")) << row;
    // RMS dX = sqrt((4 * 0.04 + 0.64) / 5) = 0.4; metres sqrt of the mean
    // of the squares above.
    EXPECT_EQ("RMS of 5 points: dX 0.40 px, dY 0.00 px, geo to pixel 0.40 px, pixel to geo 29.56 m",
              line_of(t.output, "RMS"));
    EXPECT_EQ("max: geo to pixel 0.80 px (point 5), pixel to geo 59.12 m (point 5)",
              line_of(t.output, "max:"));
    EXPECT_EQ(std::string::npos, t.output.find("warning"));
    // The report ends with the block as it is shown, LF line ends.
    std::string shown = expected;
    for (std::size_t at; (at = shown.find('\r')) != std::string::npos;)
        shown.erase(at, 1);
    EXPECT_EQ(shown, t.output.substr(t.output.size() - shown.size()));

    // Through a symbolic link the file it names gets the block; the link stays.
    run_options through_link;
    through_link.arguments = {"-o", "link.txt"};
    through_link.links_before = {{"link.txt", "real.txt"}};
    transcript linked = run_transcript(program_path("lsqcal"), five_points, through_link);
    ASSERT_EQ(0, linked.status) << linked.error_output;
    EXPECT_EQ("real.txt", linked.links["link.txt"]);
    EXPECT_EQ(expected, linked.files["real.txt"]);
}

// The two input forms give the same points: the suite's lines in three
// notations, and a QGIS file whose pixels count from the image corner with
// Y negated (and a disabled row).
TEST(LsqcalProgram, BothInputFormsReadTheSamePoints)
{
    const std::string suite = "48:00:00N 9:00:00E 100 1100\n"
                              "48, 10, 1100, 1100\n"
                              "49N 9E 100 100   # top left\n"
                              "49 10 1100 100\n";
    const std::string qgis = "#CRS: EPSG:4326\n"
                             "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n"
                             "9,48,100.5,-1100.5,1,0,0,0\n"
                             "10,48,1100.5,-1100.5,1,0,0,0\n"
                             "11,47,5,-5,0,0,0,0\n"
                             "9,49,100.5,-100.5,1,0,0,0\n"
                             "10,49,1100.5,-100.5,1,0,0,0\n";
    transcript from_suite = run_lsqcal({"--report", "csv", "-o", "a.txt"}, suite);
    transcript from_qgis =
        run_lsqcal({"--report=csv", "-o", "a.txt", "sheet.points"}, "", {{"sheet.points", qgis}});
    ASSERT_EQ(0, from_suite.status) << from_suite.error_output;
    ASSERT_EQ(0, from_qgis.status) << from_qgis.error_output;
    EXPECT_EQ(from_suite.files["a.txt"], from_qgis.files["a.txt"]);
    EXPECT_NE(std::string::npos, from_suite.output.find("\n1,1,48,9,100,1100,"));
    EXPECT_NE(std::string::npos, from_suite.output.find("\n3,3,49,9,100,100,"));
    EXPECT_NE(std::string::npos, from_qgis.output.find("\n3,6,49,9,100,100,"));
    // The block of the four corners: rectfree's for the same map.
    EXPECT_EQ(0u, from_suite.files["a.txt"].find(
                      "                      C_X         : [-8.9000000000E+03,  1.0000000000E+03,  "
                      "0.0000000000E+00],\r\n"));
}

TEST(LsqcalProgram, RefusalsLeaveNoFile)
{
    std::string two_rows;  // 12 points on two rows of latitude
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            two_rows += std::to_string(47 + r) + " " + std::to_string(9 + c) + " " +
                        std::to_string(100 + 500 * c + 3 * r) + " " +
                        std::to_string(1000 - 900 * r + c * c) + "\n";
    // A sheet of 0.015 degrees at 80 N, 170 E, 15,000 pixels wide, read with
    // some whole-pixel noise: the full biquadratic terms would need more
    // digits than the block prints.
    const std::string tiny = "79.99 169.99 99 30100\n79.99 169.995 5100 30100\n"
                             "79.99 170.0 10100 30099\n79.99 170.005 15101 30100\n"
                             "79.995 169.99 99 20100\n79.995 169.995 5099 20101\n"
                             "79.995 170.0 10100 20100\n79.995 170.005 15101 20100\n"
                             "80.0 169.99 100 10100\n80.0 169.995 5101 10099\n"
                             "80.0 170.0 10099 10100\n80.0 170.005 15100 10100\n"
                             "80.005 169.99 99 100\n80.005 169.995 5101 99\n"
                             "80.005 170.0 10100 101\n80.005 170.005 15100 100\n";
    // 25 points round the North Pole on a polar stereographic sheet, 84 to
    // 89.5 N, every 72 degrees of longitude: a point's pixel lies
    // 12.5 (90 - lat) pixels from the pole's (100, 100), in the direction
    // (sin lon, cos lon) (111 km a degree of latitude at 8.9 km a pixel).
    std::string pole;
    for (double lat : {84.0, 85.5, 87.0, 88.5, 89.5})
        for (int lon : {-144, -72, 0, 72, 144}) {
            double r = 12.5 * (90 - lat), a = lon * 3.14159265358979 / 180;
            pole += std::to_string(lat) + " " + std::to_string(lon) + " " +
                    std::to_string(std::lround(100 + r * std::sin(a))) + " " +
                    std::to_string(std::lround(100 + r * std::cos(a))) + "\n";
        }
    // 25 points of 178 E to 178 W on a plain 100-pixel-a-degree grid.
    std::string antimeridian;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            antimeridian += std::to_string(49 - row) + " " +
                            std::to_string(column < 3 ? 178 + column : column - 182) + " " +
                            std::to_string(100 + 100 * column) + " " +
                            std::to_string(100 + 100 * row) + "\n";
    const struct {
        const char* name;
        std::string input;
        std::vector<std::string> arguments;
        std::string message;  // the start of standard error
    } cases[] = {
        {"bad line", "48 9 100 1100\n47:61 9 1 1\n48 10 1100 1100\n", {},
         "lsqcal: standard input:2: latitude '47:61': minutes must be below 60\n"},
        {"projected QGIS file", "#CRS: EPSG:25832\nmapX,mapY,sourceX,sourceY,enable\n", {},
         "lsqcal: standard input:1: the map coordinates are in EPSG:25832, not in geographic "
         "WGS 84 (EPSG:4326)"},
        {"no points", "# nothing yet\n", {},
         "lsqcal: standard input: 0 points in the fit: the affine model needs at least 3\n"},
        {"too few for the affine model", "48 9 100 1100\n48 10 1100 1100\n", {},
         "lsqcal: standard input: 2 points in the fit: the affine model needs at least 3\n"},
        {"too few for the biquadratic model", five_points, {"--model", "biquad"},
         "lsqcal: standard input: 5 points in the fit: the biquadratic model needs at least 9 "
         "(--model affine takes 3)\n"},
        {"too few after --exclude", five_points, {"--exclude", "1,5,3"},
         "lsqcal: standard input: 2 points in the fit: the affine model needs at least 3\n"},
        {"on one line", "48 9 100 1100\n48.5 9.5 600 600\n49 10 1100 100\n", {},
         "lsqcal: standard input: the points lie on one line of the image (all within 0.00 pixel "
         "of it): they must span both directions of the map\n"},
        {"terms not determined", two_rows, {"--model", "biquad", "--terms", "all"},
         "lsqcal: standard input: C_X: the points do not determine its full terms (condition "},
        {"digits too few", tiny, {"--terms", "all"},
         "lsqcal: standard input: C_X: the 11 digits of the block cannot hold its full fit over so "
         "small an area"},
        {"round the pole", pole, {},
         "lsqcal: standard input: the points surround the North Pole (their longitudes go all the "
         "way round it in the image): the block's polynomials cannot describe a region round a "
         "pole\n"},
        {"across 180 degrees", antimeridian, {},
         "lsqcal: standard input: the points lie on both sides of the 180th meridian (longitudes "
         "178 to -178 going east): the block's longitudes cannot jump from 180 to -180 within the "
         "map; calibrate each side as a sheet of its own\n"},
        {"unreadable file", "", {"missing.txt"},
         "lsqcal: missing.txt: cannot read: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), {"-o", "map.txt"});
        transcript t = run_lsqcal(arguments, c.input, {{"map.txt", "the old block\r\n"}});
        EXPECT_EQ(1, t.status);
        EXPECT_EQ(0u, t.error_output.rfind(c.message, 0)) << t.error_output;
        EXPECT_EQ("", t.output);
        EXPECT_EQ(1u, t.files.size());
        EXPECT_EQ("the old block\r\n", t.files["map.txt"]);
    }
}

TEST(LsqcalProgram, UsageErrors)
{
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--model", "cone"}, "lsqcal: --model: 'cone' is not affine or biquad (see lsqcal --help)\n"},
        {{"--terms", "some"}, "lsqcal: --terms: 'some' is not auto or all (see lsqcal --help)\n"},
        {{"--report", "xml"}, "lsqcal: --report: 'xml' is not text, csv or json (see lsqcal --help)\n"},
        {{"--exclude", "0"},
         "lsqcal: --exclude: '0' is not a list of point numbers from 1 on, such as 7 or 7,12 (see "
         "lsqcal --help)\n"},
        {{"--exclude", "3,,4"},
         "lsqcal: --exclude: '3,,4' is not a list of point numbers from 1 on, such as 7 or 7,12 (see "
         "lsqcal --help)\n"},
        {{"--exclude", "6"}, "lsqcal: --exclude 6: standard input has only 5 points\n"},
        {{"--output"}, "lsqcal: option '--output' needs a value (see lsqcal --help)\n"},
        {{"-o", "-"},
         "lsqcal: -o: name a file for the block (the report goes to standard output) (see lsqcal "
         "--help)\n"},
        {{"a.txt", "b.txt"},
         "lsqcal: more than one point file given ('a.txt', 'b.txt') (see lsqcal --help)\n"},
        {{"--fast"}, "lsqcal: unknown option '--fast' (see lsqcal --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        transcript t = run_lsqcal(c.arguments, five_points);
        EXPECT_EQ(2, t.status);
        EXPECT_EQ(c.message, t.error_output);
        EXPECT_EQ("", t.output);
    }
}

TEST(LsqcalProgram, HelpVersionAndAFailedWrite)
{
    transcript help = run_lsqcal({"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.output.rfind("Usage: lsqcal [OPTION]... [POINTFILE]\n", 0));
    for (const char* option : {"--model", "--terms", "--exclude", "--report", "--output", "--version"})
        EXPECT_NE(std::string::npos, help.output.find(option)) << option;
    transcript version = run_lsqcal({"--version"});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ(std::string("lsqcal (Velorin map calibrators) ") + LSQCAL_VERSION + "\n",
              version.output);

    // A block that cannot be written whole leaves nothing behind: no
    // folder, a file-size limit, a full standard output.
    transcript no_folder = run_lsqcal({"-o", "nowhere/map.txt"}, five_points);
    EXPECT_EQ(1, no_folder.status);
    EXPECT_EQ(0u, no_folder.error_output.rfind("lsqcal: nowhere/map.txt: cannot write: ", 0));
    run_options limited;
    limited.arguments = {"-o", "map.txt"};
    limited.file_size_limit = 100;  // bytes; the block has 428
    limited.files_before = {{"map.txt", "old"}};
    transcript too_big = run_transcript(program_path("lsqcal"), five_points, limited);
    EXPECT_EQ(1, too_big.status);
    EXPECT_EQ("lsqcal: map.txt: cannot write: File too large\n", too_big.error_output);
    EXPECT_EQ(1u, too_big.files.size());
    EXPECT_EQ("old", too_big.files["map.txt"]);
    run_options full;
    full.output = output_target::full;
    transcript lost = run_transcript(program_path("lsqcal"), five_points, full);
    EXPECT_EQ(1, lost.status);
    EXPECT_EQ("lsqcal: standard output: cannot write: No space left on device\n", lost.error_output);
}

// The blunder: on a Lambert conformal conic sheet of 3 x 4 degrees drawn
// with PROJ (scripts/lsqcal-accuracy --fixture), the 25 graticule crossings
// read as whole pixels; one X typed 30 pixels off. That point, and only
// that one, is named, with the hint that its X is wrong; fitted without it,
// the block is as accurate over the sheet as the block of the 25 correct
// points, and several times more accurate than with the blunder in.
double rms_against_truth(const std::string& block_text, const std::vector<point_reading>& truth)
{
    calibration c;
    std::string error;
    EXPECT_TRUE(parse_block(block_text, "block", c, error)) << error;
    double sum = 0;
    for (const point_reading& p : truth) {
        double dx = model_pixel_x(c, p.lat, p.lon) - p.x;
        double dy = model_pixel_y(c, p.lat, p.lon) - p.y;
        sum += dx * dx + dy * dy;
    }
    return std::sqrt(sum / static_cast<double>(truth.size()));
}

TEST(LsqcalProgram, BlunderIsNamedAndExcludingItRestoresTheAccuracy)
{
    const std::string data = LSQCAL_TEST_DATA;
    const std::string clean = read_text(data + "/lcc-sheet-points.txt");
    point_list truth;
    std::vector<std::string> errors;
    ASSERT_TRUE(read_point_list(read_text(data + "/lcc-sheet-truth.txt"), "truth", truth, errors));
    ASSERT_EQ(81u, truth.points.size());

    // Point 13, the sheet's centre (48.5 N, 10 E), read at X 3693.
    const std::string centre = "\n48.5 10 3693 4085\n";
    std::size_t at = clean.find(centre);
    ASSERT_NE(std::string::npos, at);
    std::string typo = clean;
    typo.replace(at, centre.size(), "\n48.5 10 3723 4085\n");

    transcript good = run_lsqcal({"-o", "map.txt", "sheet.txt"}, "", {{"sheet.txt", clean}});
    transcript bad = run_lsqcal({"-o", "map.txt", "sheet.txt"}, "", {{"sheet.txt", typo}});
    transcript forced =
        run_lsqcal({"--force", "-o", "map.txt", "sheet.txt"}, "", {{"sheet.txt", typo}});
    transcript mended =
        run_lsqcal({"--exclude", "13", "-o", "map.txt", "sheet.txt"}, "", {{"sheet.txt", typo}});
    ASSERT_EQ(0, good.status) << good.error_output;
    ASSERT_EQ(0, mended.status) << mended.error_output;

    EXPECT_EQ(std::string::npos, good.output.find("warning"));
    std::string warning = line_of(bad.output, "warning: point");
    EXPECT_EQ(0u, warning.find("warning: point 13 (line 15) lies ")) << warning;
    EXPECT_NE(std::string::npos, warning.find("X mistyped? the other points put it near X = 369"))
        << warning;
    EXPECT_EQ("warning: to fit without it: --exclude 13", line_of(bad.output, "warning: to fit"));
    EXPECT_EQ(std::string::npos, bad.output.find("warning: point", bad.output.find(warning) + 1));
    EXPECT_EQ(std::string::npos, mended.output.find("warning"));
    EXPECT_NE(std::string::npos, mended.output.find("  excluded\n"));

    // With the blunder named, no block is written and the status says so;
    // the report is there to look at the points. --force writes it.
    EXPECT_EQ(1, bad.status);
    EXPECT_EQ("lsqcal: sheet.txt: map.txt not written: point 13 (line 15) named as a blunder; to "
              "fit without it: --exclude 13 (--force writes the block with it)\n",
              bad.error_output);
    EXPECT_EQ(0u, bad.files.count("map.txt"));
    EXPECT_NE(std::string::npos,
              bad.output.find("\ncoefficient block (not written to map.txt: points named as "
                              "blunders; --force writes it):\n"));
    EXPECT_EQ(0, forced.status);
    EXPECT_EQ("lsqcal: sheet.txt: warning: map.txt written with point 13 (line 15) named as a "
              "blunder; to fit without it: --exclude 13\n",
              forced.error_output);
    EXPECT_EQ(bad.output.substr(0, bad.output.find("\ncoefficient block")),
              forced.output.substr(0, forced.output.find("\ncoefficient block")));

    // Whole-pixel readings of an exact sheet: the block of the correct points
    // lies well within a pixel of PROJ over the sheet.
    double good_rms = rms_against_truth(good.files["map.txt"], truth.points);
    double bad_rms = rms_against_truth(forced.files["map.txt"], truth.points);
    double mended_rms = rms_against_truth(mended.files["map.txt"], truth.points);
    EXPECT_LT(good_rms, 0.5);
    EXPECT_GT(bad_rms, 3 * good_rms);
    EXPECT_LT(mended_rms, 1.25 * good_rms);
}

// Largest distance in pixels between a block's pixel and PROJ's over a grid.
double max_against_truth(const std::string& block_text, const std::vector<point_reading>& truth)
{
    calibration c;
    std::string error;
    EXPECT_TRUE(parse_block(block_text, "block", c, error)) << error;
    double largest = 0;
    for (const point_reading& p : truth)
        largest = std::max(largest, std::hypot(model_pixel_x(c, p.lat, p.lon) - p.x,
                                               model_pixel_y(c, p.lat, p.lon) - p.y));
    return largest;
}

// One longitude typed 10.05 for 10.5 among the 20 crossings of a conic
// sheet read by hand (lsqcal/tests/data/make-typo-sheet, drawn with PROJ).
// With the typo in, bent terms fit best, and under them the good corner
// point 20 seemed 9 pixels off as well; only point 3 is named, and fitted
// without it the block follows PROJ within the reading over the sheet.
TEST(LsqcalProgram, OneMistypedLongitudeAmongTwentyCrossingsNamesOnePoint)
{
    const std::string data = LSQCAL_TEST_DATA;
    const std::string points = read_text(data + "/conic-typo-points.txt");
    point_list truth;
    std::vector<std::string> errors;
    ASSERT_TRUE(read_point_list(read_text(data + "/conic-typo-truth.txt"), "truth", truth, errors));
    ASSERT_EQ(81u, truth.points.size());

    transcript typo = run_lsqcal({"--report", "csv", "-o", "map.txt", "sheet.txt"}, "",
                                 {{"sheet.txt", points}});
    EXPECT_EQ(1, typo.status);
    EXPECT_EQ("lsqcal: sheet.txt: map.txt not written: point 3 (line 6) named as a blunder; to fit "
              "without it: --exclude 3 (--force writes the block with it)\n",
              typo.error_output);
    EXPECT_EQ(0u, typo.files.count("map.txt"));
    // The CSV report is written all the same: one row is a blunder, with
    // the longitude the pixel lies at (10.5, give or take the reading).
    std::size_t rows = 0, blunders = 0;
    for (std::size_t at = typo.output.find("\n"); at != std::string::npos;
         at = typo.output.find("\n", at + 1)) {
        if (typo.output.compare(at + 1, 1, "#") == 0 || at + 1 >= typo.output.size())
            continue;
        ++rows;
        std::string row = typo.output.substr(at + 1, typo.output.find('\n', at + 1) - at - 1);
        if (row.find(",blunder,") != std::string::npos) {
            ++blunders;
            EXPECT_EQ(0u, row.find("3,6,47,10.05,548,1416,")) << row;
            std::size_t hint = row.find("longitude wrong? this pixel lies near ");
            ASSERT_NE(std::string::npos, hint) << row;
            double lon = 0;
            std::string why;
            std::string dms = row.substr(hint + 38);
            ASSERT_TRUE(parse_angle(dms, angle_kind::longitude, lon, why)) << dms;
            EXPECT_NEAR(10.5, lon, 1.0 / 60);  // a minute: about 7 pixels here
        }
    }
    EXPECT_EQ(21u, rows);  // the header and 20 points
    EXPECT_EQ(1u, blunders);

    transcript mended = run_lsqcal({"--exclude", "3", "-o", "map.txt", "sheet.txt"}, "",
                                   {{"sheet.txt", points}});
    ASSERT_EQ(0, mended.status) << mended.error_output;
    EXPECT_EQ("", mended.error_output);
    EXPECT_EQ(std::string::npos, mended.output.find("warning"));
    // Readings with half a pixel of error: the block stays within about a
    // pixel and a half of PROJ everywhere on the sheet.
    EXPECT_LT(max_against_truth(mended.files["map.txt"], truth.points), 1.5);
    EXPECT_LT(rms_against_truth(mended.files["map.txt"], truth.points), 0.6);
}

// Points close together: two readings of one crossing, a crossing typed
// twice; they are fitted. Two that contradict each other, one of them
// with the others, name the other as a blunder.
TEST(LsqcalProgram, PointsCloseTogetherAreFittedUnlessTheyContradict)
{
    const std::string grid = "47 9 100 3100\n47 10 1100 3100\n47 11 2100 3100\n"
                             "48 9 100 2100\n48 10 1100 2100\n48 11 2100 2100\n"
                             "49 9 100 1100\n49 10 1100 1100\n49 11 2100 1100\n"
                             "50 9 100 100\n50 10 1100 100\n50 11 2100 100\n";
    const struct {
        const char* name;
        std::string extra;
        int status;
        std::string named;  // the warning's --exclude, empty for none
    } cases[] = {
        {"two readings half a pixel apart", "48 10 1100.5 2100\n", 0, ""},
        {"a point typed twice", "48 10 1100 2100\n", 0, ""},
        {"two positions a pixel apart", "48.0005 10.0005 1100.5 2099.5\n", 0, ""},
        {"a second reading 30 pixels off", "48 10 1130 2100\n", 1, "13"},
        {"the same pixel at another position", "48.5 10 1100 2100\n", 1, "13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transcript t = run_lsqcal({"--model", "affine", "-o", "map.txt"}, grid + c.extra);
        EXPECT_EQ(c.status, t.status) << t.error_output;
        EXPECT_EQ(c.named.empty() ? "" : "warning: to fit without it: --exclude " + c.named,
                  line_of(t.output, "warning: to fit"));
        EXPECT_EQ(c.status == 0 ? 1u : 0u, t.files.count("map.txt"));
    }

    // 80,000 copies of one line: refused at once (all on one pixel), not
    // compared with each other.
    std::string copies;
    for (int i = 0; i < 80000; ++i)
        copies += "47.5 9.5 100 100\n";
    transcript same = run_lsqcal({}, copies);
    EXPECT_EQ(1, same.status);
    EXPECT_FALSE(same.timed_out);
    EXPECT_EQ("lsqcal: standard input: the points lie on one line of the image (all within 0.00 "
              "pixel of it): they must span both directions of the map\n",
              same.error_output);
}

// File names as the reports carry them: in JSON a byte that is not UTF-8
// becomes U+FFFD (well-formed UTF-8 stays as it is), in the CSV's "#"
// lines a line end becomes "?", so that every line above the header starts
// with "#".
TEST(LsqcalProgram, ReportsCarryOddFileNamesSafely)
{
    const std::string name = "sheet\n\xE9t\xC3\xA9.txt";  // Latin-1 e acute, then UTF-8's
    transcript json = run_lsqcal({"--report", "json", "-o", "map\xFF.txt", name}, "",
                                 {{name, five_points}});
    ASSERT_EQ(0, json.status) << json.error_output;
    EXPECT_NE(std::string::npos,
              json.output.find("  \"source\": \"sheet\\n\\ufffdt\xC3\xA9.txt\",\n"));
    EXPECT_NE(std::string::npos, json.output.find("  \"output\": \"map\\ufffd.txt\",\n"));

    transcript csv = run_lsqcal({"--report", "csv", name}, "", {{name, five_points}});
    ASSERT_EQ(0, csv.status) << csv.error_output;
    EXPECT_EQ(0u, csv.output.find("# 5 points from sheet?\xE9t\xC3\xA9.txt, affine model, "));
    std::size_t header = csv.output.find("\npoint,line,");
    ASSERT_NE(std::string::npos, header);
    for (std::size_t at = 0; at < header; at = csv.output.find('\n', at) + 1)
        EXPECT_EQ('#', csv.output[at]) << csv.output.substr(at, 40);
}

// The block never replaces the point list: -o naming the point file, a
// link to it or standard input holding it, or standard output appended to
// it, is a usage error and leaves the list as it was.
TEST(LsqcalProgram, OutputThatIsThePointListIsRefused)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool from_stdin;
        std::string message;
    } cases[] = {
        {"the same name", {"-o", "pts.txt", "pts.txt"}, false,
         "lsqcal: -o pts.txt: that is the point list pts.txt; the block would overwrite it (see "
         "lsqcal --help)\n"},
        {"through a link", {"-o", "link.txt", "pts.txt"}, false,
         "lsqcal: -o link.txt: that is the point list pts.txt; the block would overwrite it (see "
         "lsqcal --help)\n"},
        {"another spelling", {"-o", "./pts.txt", "--force", "pts.txt"}, false,
         "lsqcal: -o ./pts.txt: that is the point list pts.txt; the block would overwrite it (see "
         "lsqcal --help)\n"},
        {"standard input", {"-o", "/dev/stdin"}, true,
         "lsqcal: -o /dev/stdin: that is the point list on standard input; the block would "
         "overwrite it (see lsqcal --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_options options;
        options.arguments = c.arguments;
        options.files_before = {{"pts.txt", five_points}};
        options.links_before = {{"link.txt", "pts.txt"}};
        transcript t =
            run_transcript(program_path("lsqcal"), c.from_stdin ? five_points : "", options);
        EXPECT_EQ(2, t.status);
        EXPECT_EQ(c.message, t.error_output);
        EXPECT_EQ("", t.output);
        EXPECT_EQ(five_points, t.files["pts.txt"]);
    }

    run_options appended;
    appended.arguments = {"-c", "exec \"$0\" pts.txt >> pts.txt", program_path("lsqcal")};
    appended.files_before = {{"pts.txt", five_points}};
    transcript t = run_transcript("/bin/sh", "", appended);
    EXPECT_EQ(2, t.status);
    EXPECT_EQ("lsqcal: standard output is the point file pts.txt; the report would overwrite it "
              "(see lsqcal --help)\n",
              t.error_output);
    EXPECT_EQ(five_points, t.files["pts.txt"]);
}

}  // namespace

}  // namespace velorin
