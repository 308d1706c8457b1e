// gridfind as a command: the point lines on a drawn sheet and lsqcal taking
// them as they are, the report, every usage error and refusal with its one
// line and status, and no output file left by a run that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "sheet_drawing.h"
#include "transcript.h"

namespace velorin {

namespace {

// A small UTM sheet, 0.03 x 0.045 degrees at 6 m/px: 4 x 4 crossings.
sheet::plan small_sheet()
{
    // Latitude spans 0.03 in steps of 0.01 and longitude 0.045 in steps of 0.015, three intervals
    // each way, which is where the four parallels and four meridians come from.
    sheet::plan s;
    s.projection = "+proj=utm +zone=32 +ellps=WGS84";
    s.lat0 = 48.0; s.lat1 = 48.03; s.lon0 = 9.0; s.lon1 = 9.045;
    s.step_lat = 0.01; s.step_lon = 0.015;
    s.metres_per_pixel = 6;
    s.margin = 60;
    // Blur and noise keep the image imperfect, and the fixed seed makes every drawing of this plan
    // the same, so the expected counts hold from run to run.
    s.blur = 0.8; s.noise = 2;
    s.seed = 7;
    return s;
}

// The drawing keeps the true pixel of every crossing, against which found points are judged; png
// holds the sheet as file bytes and starts the text of a start-point file.
struct fixture {
    sheet::drawing drawing;
    std::string png;
    std::string starts;  // three crossings, whole pixels, a pixel off
};

const fixture& sheet_files()
{
    // A function-local static draws the sheet once for all tests in the process; a drawing failure
    // is reported through EXPECT_TRUE, but the fixture is still returned.
    static const fixture f = [] {
        fixture made;
        std::string error;
        EXPECT_TRUE(sheet::draw(small_sheet(), made.drawing, error)) << error;
        made.png = sheet::png_bytes(made.drawing);
        // Crossings (row, col) (1, 1), (1, 2), (2, 1) of the 4 x 4.
        for (int index : {5, 6, 9}) {
            const sheet::truth& t = made.drawing.crossings[static_cast<std::size_t>(index)];
            char line[120];
            // Two decimals of latitude and three of longitude write multiples of 0.01 and 0.015
            // exactly, such as 48.01 and 9.015. The pixel is rounded, then moved one right and one
            // up, so the finder must refine each start rather than echo it.
            std::snprintf(line, sizeof line, "%.2f %.3f %ld %ld\n", t.lat, t.lon,
                          std::lround(t.x) + 1, std::lround(t.y) - 1);
            made.starts += line;
        }
        return made;
    }();
    return f;
}

// Hands the arguments, the files to place beforehand and the standard input to run_transcript for
// the gridfind program.
transcript run_gridfind(const std::vector<std::string>& arguments,
                        std::map<std::string, std::string> files = {}, const std::string& input = "")
{
    run_options options;
    options.arguments = arguments;
    options.files_before = std::move(files);
    return run_transcript(program_path("gridfind"), input, options);
}

std::map<std::string, std::string> sheet_and_starts()
{
    return {{"sheet.png", sheet_files().png}, {"starts.txt", sheet_files().starts}};
}

// With -o the points go only to the file: both output streams stay empty, and the file's first
// line reports the count.
TEST(Program, WritesEveryCrossingAndLsqcalTakesThem)
{
    transcript run = run_gridfind({"--step", "0.01,0.015", "--points", "starts.txt", "-o",
                                   "found.txt", "sheet.png"},
                                  sheet_and_starts());
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_EQ("", run.output);
    EXPECT_EQ("", run.error_output);
    const std::string& found = run.files["found.txt"];
    EXPECT_EQ("# gridfind: 16 crossings found, ", found.substr(0, 32));
    // Every one of the 16 crossings, each within 0.5 px of the truth.
    int lines = 0;
    std::size_t at = 0;
    // Searching from the first newline skips the header line, and the at + 1 check stops at a
    // final newline; a last line without one runs to the end of the text.
    while ((at = found.find('\n', at)) != std::string::npos && at + 1 < found.size()) {
        std::size_t end = found.find('\n', at + 1);
        std::string line = found.substr(at + 1, end - at - 1);
        at = end;
        if (line.empty() || line[0] == '#')
            continue;
        double lat, lon, x, y;
        ASSERT_EQ(4, std::sscanf(line.c_str(), "%lf %lf %lf %lf", &lat, &lon, &x, &y)) << line;
        bool matched = false;
        for (const sheet::truth& t : sheet_files().drawing.crossings)
            if (std::fabs(t.lat - lat) < 1e-9 && std::fabs(t.lon - lon) < 1e-9) {
                matched = true;
                EXPECT_LT(std::hypot(t.x - x, t.y - y), 0.5) << line;
            }
        EXPECT_TRUE(matched) << line;
        ++lines;
    }
    // Sixteen lines means every crossing of the 4 x 4 grid was found, not just the three given as
    // starts.
    EXPECT_EQ(16, lines);
    // lsqcal takes the file as it is.
    run_options options;
    // The points file goes to lsqcal byte for byte, and its summary must count all 16.
    options.arguments = {"-o", "block.txt", "found.txt"};
    options.files_before = {{"found.txt", found}};
    transcript fit = run_transcript(program_path("lsqcal"), "", options);
    EXPECT_EQ(0, fit.status) << fit.error_output;
    EXPECT_EQ("lsqcal: 16 points from found.txt,", fit.output.substr(0, 33));
}

// The points of a run, by latitude and longitude text.
std::map<std::string, std::pair<double, double>> points_of(const std::string& text)
{
    // Points are keyed by the latitude and longitude text as written, so two runs agree only if
    // they spell each crossing the same way. Blank lines, comment lines and lines without four
    // fields are skipped.
    std::map<std::string, std::pair<double, double>> points;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        char lat[40], lon[40];
        double x, y;
        if (std::sscanf(line.c_str(), "%39s %39s %lf %lf", lat, lon, &x, &y) == 4)
            points[std::string(lat) + " " + lon] = {x, y};
    }
    return points;
}

// The first run's standard output is fitted by lsqcal with an affine model, and the block file it
// writes is the second run's only start; both runs must give the same 16 crossings within 0.01 px.
TEST(Program, StartsFromTheBlockLsqcalFitted)
{
    transcript first = run_gridfind({"--step", "0.01,0.015", "--points", "starts.txt", "sheet.png"},
                                    sheet_and_starts());
    ASSERT_EQ(0, first.status) << first.error_output;
    run_options options;
    options.arguments = {"--model", "affine", "-o", "block.txt", "found.txt"};
    options.files_before = {{"found.txt", first.output}};
    transcript fit = run_transcript(program_path("lsqcal"), "", options);
    ASSERT_EQ(0, fit.status) << fit.error_output;
    transcript again = run_gridfind({"--step", "0.01,0.015", "--block", "block.txt", "sheet.png"},
                                    {{"sheet.png", sheet_files().png}, {"block.txt", fit.files["block.txt"]}});
    ASSERT_EQ(0, again.status) << again.error_output;
    auto a = points_of(first.output), b = points_of(again.output);
    EXPECT_EQ(16u, a.size());
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [key, xy] : a) {
        ASSERT_TRUE(b.count(key)) << key;
        EXPECT_NEAR(xy.first, b[key].first, 0.01) << key;
        EXPECT_NEAR(xy.second, b[key].second, 0.01) << key;
    }
}

TEST(Program, PointsToStandardOutputAndTheReports)
{
    transcript plain = run_gridfind({"--step", "0.01,0.015", "--points", "starts.txt", "sheet.png"},
                                    sheet_and_starts());
    ASSERT_EQ(0, plain.status) << plain.error_output;
    EXPECT_EQ("# gridfind: 16 crossings found, ", plain.output.substr(0, 32));
    // The start points from standard input give the same lines.
    transcript piped = run_gridfind({"--step", "0.01,0.015", "--points", "-", "sheet.png"},
                                    {{"sheet.png", sheet_files().png}}, sheet_files().starts);
    // --points - reads the same start text from standard input and must give byte-identical
    // output.
    EXPECT_EQ(plain.output, piped.output);

    // With --report csv the report takes standard output, its header row naming the fields per
    // crossing, while the points go to found.txt exactly as the plain run printed them.
    transcript csv = run_gridfind({"--step", "0.01,0.015", "--points", "starts.txt", "--report",
                                   "csv", "-o", "found.txt", "sheet.png"},
                                  sheet_and_starts());
    ASSERT_EQ(0, csv.status) << csv.error_output;
    EXPECT_EQ("lat,lon,found,x,y,contrast,parallel_angle,meridian_angle,sigma,reason\n",
              csv.output.substr(0, csv.output.find('\n') + 1));
    EXPECT_EQ(plain.output, csv.files["found.txt"]);
    transcript json = run_gridfind({"--step", "0.01,0.015", "--points", "starts.txt", "--report",
                                    "json", "sheet.png"},
                                   sheet_and_starts());
    ASSERT_EQ(0, json.status) << json.error_output;
    // The JSON report opens with the image name, the step as a latitude and longitude pair, and
    // the found count.
    const std::string head = "{\n  \"image\": \"sheet.png\",\n  \"step\": [0.01, 0.015],\n  \"found\": 16,";
    EXPECT_EQ(head, json.output.substr(0, head.size()));
}

TEST(Program, HelpAndVersion)
{
    transcript help = run_gridfind({"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ("Usage: gridfind --step LAT[,LON] (--points START | --block BLOCKFILE)\n",
              help.output.substr(0, help.output.find('\n') + 1));
    transcript version = run_gridfind({"--version"});
    EXPECT_EQ(0, version.status);
    // The expected line is built from the GRIDFIND_VERSION macro, so it follows whatever version
    // the build defines.
    EXPECT_EQ(std::string("gridfind (Velorin map calibrators) ") + GRIDFIND_VERSION + "\n",
              version.output);
}

// Every usage error exits with status 2, writes nothing to standard output and exactly one line to
// standard error, ending with a pointer to --help. The files are present in each case, so only the
// arguments are at fault.
TEST(Program, UsageErrorsGiveStatusTwoAndOneLine)
{
    struct case_ {
        std::vector<std::string> arguments;
        std::string message;
    };
    // A trailing comma in --step leaves an empty longitude part, quoted as ''; the --step messages
    // carry the same text as parse_step refusals, prefixed with the option name.
    const case_ cases[] = {
        {{}, "no image given"},
        {{"--points", "starts.txt", "sheet.png"}, "no --step given: name the graticule interval, such as --step 0.25"},
        {{"--step", "0.01", "sheet.png"}, "no start given: --points START or --block BLOCKFILE"},
        {{"--step", "0.01", "--points", "a", "--block", "b", "sheet.png"},
         "--points and --block both given: name one start"},
        {{"--step", "0", "--points", "starts.txt", "sheet.png"},
         "--step: '0' is no interval: the step must be above 0"},
        {{"--step", "-0.5", "--points", "starts.txt", "sheet.png"}, "--step: '-0.5' is not an interval"},
        {{"--step", "abc", "--points", "starts.txt", "sheet.png"}, "--step: 'abc' is not an interval"},
        {{"--step", "95,1", "--points", "starts.txt", "sheet.png"}, "--step: '95' is larger than 90 degrees"},
        {{"--step", "0.5,", "--points", "starts.txt", "sheet.png"}, "--step: '' is not an interval"},
        {{"--step", "0.01", "--points", "starts.txt", "--report", "xml", "sheet.png"},
         "--report: 'xml' is not csv or json"},
        {{"--step", "0.01", "--points", "starts.txt", "-o", "-", "sheet.png"},
         "-o: name a file for the points (without -o they go to standard output)"},
        {{"--step", "0.01", "--points", "starts.txt", "-o", "sheet.png", "sheet.png"},
         "-o sheet.png would overwrite the input sheet.png"},
        {{"--step", "0.01", "--points", "starts.txt", "-"}, "the image must be a file, not standard input"},
        {{"--step", "0.01", "--colour", "red", "sheet.png"}, "unknown option '--colour'"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.message);
        transcript run = run_gridfind(c.arguments, sheet_and_starts());
        EXPECT_EQ(2, run.status);
        EXPECT_EQ("gridfind: " + c.message + " (see gridfind --help)\n", run.error_output);
        EXPECT_EQ("", run.output);
    }
}

// Refusals exit with status 1 and one line on standard error, and must leave no found.txt behind
// even though -o names it.
TEST(Program, RefusalsGiveStatusOneOneLineAndNoFile)
{
    const std::string png = sheet_files().png;
    struct case_ {
        const char* name;
        std::map<std::string, std::string> files;
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<std::string> usual = {"--step", "0.01,0.015", "--points", "starts.txt", "-o",
                                            "found.txt", "sheet.png"};
    // Each message is compared only up to its given length, so cases ending in a colon and a space
    // leave the rest of the line unchecked. 48:00:00 9 is the same crossing as 48 9, so a repeat
    // is caught by value, not by spelling, and reported against the first line.
    const case_ cases[] = {
        {"no image", {{"starts.txt", sheet_files().starts}}, usual,
         "sheet.png: cannot read: No such file or directory"},
        {"truncated image", {{"sheet.png", png.substr(0, png.size() / 2)}, {"starts.txt", sheet_files().starts}},
         usual, "sheet.png: damaged PNG image: "},
        {"text for an image", {{"sheet.png", "48 9 1 1\n"}, {"starts.txt", sheet_files().starts}}, usual,
         "sheet.png: not a PNG, JPEG or TIFF image"},
        {"bad point line", {{"sheet.png", png}, {"starts.txt", "48 9 100 100\n48.01 9 abc 10\n"}}, usual,
         "starts.txt:2: "},
        {"latitude off the step", {{"sheet.png", png}, {"starts.txt", "48 9 100 100\n48.013 9 100 10\n48 9.015 200 100\n"}},
         usual, "starts.txt:2: latitude 48.013 is not a multiple of the step 0.01"},
        {"one crossing twice", {{"sheet.png", png}, {"starts.txt", "48 9 100 100\n48 9.015 200 100\n48:00:00 9 101 101\n"}},
         usual, "starts.txt:3: the crossing 48 9 is given on line 1 already"},
        {"two starts", {{"sheet.png", png}, {"starts.txt", "48 9 100 100\n48 9.015 200 100\n"}}, usual,
         "starts.txt: 2 start points; at least three are needed"},
        {"starts on blank paper", {{"sheet.png", png}, {"starts.txt", "47 8.01 10 10\n47 8.025 100 10\n47.01 8.01 10 100\n"}},
         usual, "sheet.png: 0 crossings found, at least three are needed: "},
        {"a step too fine for the image", {{"sheet.png", png}, {"starts.txt", sheet_files().starts}},
         {"--step", "0.0001", "--points", "starts.txt", "-o", "found.txt", "sheet.png"},
         "sheet.png: neighbouring crossings of this step lie "},
        {"missing block", {{"sheet.png", png}}, {"--step", "0.01", "--block", "none.txt", "sheet.png"},
         "none.txt: cannot read: "},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        transcript run = run_gridfind(c.arguments, c.files);
        EXPECT_EQ(1, run.status);
        std::string expected = "gridfind: " + c.message;
        EXPECT_EQ(expected, run.error_output.substr(0, expected.size()));
        // Counting newlines proves the refusal is a single line, whatever follows the checked
        // prefix.
        EXPECT_EQ(1, std::count(run.error_output.begin(), run.error_output.end(), '\n'))
            << run.error_output;
        // found.txt must not exist at all after a refusal, not even empty.
        EXPECT_EQ(0u, run.files.count("found.txt"));
    }
}

// The directory named by -o does not exist, so the write fails; the run exits 1 with the system's
// error text, and the points do not fall back to standard output.
TEST(Program, AnOutputFileThatCannotBeWrittenKeepsNothing)
{
    transcript run = run_gridfind({"--step", "0.01,0.015", "--points", "starts.txt", "-o",
                                   "missing/found.txt", "sheet.png"},
                                  sheet_and_starts());
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("gridfind: missing/found.txt: cannot write: No such file or directory\n",
              run.error_output);
    EXPECT_EQ("", run.output);
}

}  // namespace

}  // namespace velorin
