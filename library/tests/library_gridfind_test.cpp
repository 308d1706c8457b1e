// The library's gridfind against the program itself: on a sheet drawn with
// PROJ, the point lines, the report and the refusals are the bytes gridfind
// writes for the same image, from the ink the image reader gives and from
// the RGBA pixels a page holds; a snap lands on the drawn crossing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "image_read.h"
#include "sheet_drawing.h"
#include "transcript.h"
#include "velorin_library.h"

namespace velorin {

namespace {

// A small Lambert sheet, 0.06 x 0.09 degrees, 4 x 4 crossings, rotated a
// little, with clutter and lettering.
sheet::plan small_sheet()
{
    sheet::plan s;
    s.projection = "+proj=lcc +lat_1=47.5 +lat_2=48.5 +lat_0=48 +lon_0=9.5 +ellps=WGS84";
    s.lat0 = 48.0; s.lat1 = 48.06; s.lon0 = 9.0; s.lon1 = 9.09;
    s.step_lat = 0.02; s.step_lon = 0.03;
    s.metres_per_pixel = 8;
    s.margin = 60;
    s.rotation = 0.7;
    s.clutter = 4;
    s.labels = 3;
    s.seed = 25;
    return s;
}

struct fixture {
    sheet::drawing drawing;
    std::string png;
    std::string starts;  // three crossings, whole pixels, two pixels off
    std::vector<std::uint8_t> ink;   // as the image reader reads the PNG
    std::vector<std::uint8_t> rgba;  // as a page's canvas holds it
};

const fixture& sheet_files()
{
    static const fixture f = [] {
        fixture made;
        std::string error;
        EXPECT_TRUE(sheet::draw(small_sheet(), made.drawing, error)) << error;
        made.png = sheet::png_bytes(made.drawing);
        for (int index : {5, 6, 9}) {
            const sheet::truth& t = made.drawing.crossings[static_cast<std::size_t>(index)];
            char line[120];
            std::snprintf(line, sizeof line, "%.2f %.2f %ld %ld\n", t.lat, t.lon,
                          std::lround(t.x) - 2, std::lround(t.y) + 1);
            made.starts += line;
        }
        // Decoded from memory: the tests of this binary run side by side
        // as processes of their own, and a file of one fixed name was
        // written and removed under the others' feet.
        imageio::ink_image image;
        EXPECT_TRUE(imageio::decode_image(made.png, "sheet.png", image, error)) << error;
        made.ink = image.ink;
        for (std::size_t i = 0; i + 2 < made.drawing.rgb.size(); i += 3)
            made.rgba.insert(made.rgba.end(), {made.drawing.rgb[i], made.drawing.rgb[i + 1],
                                               made.drawing.rgb[i + 2], 255});
        return made;
    }();
    return f;
}

struct library_run {
    int status = -1;
    std::string points, report, error;
};

library_run library_gridfind(const std::vector<std::string>& arguments, const std::string& start,
                             int kind)
{
    const fixture& f = sheet_files();
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    std::vector<char> points(1 << 20), report(1 << 20), error(4096);
    std::size_t points_length = 0, report_length = 0, error_length = 0;
    library_run run;
    run.status = velorin_gridfind(kind == velorin_ink_pixels ? f.ink.data() : f.rgba.data(), kind,
                                  f.drawing.width, f.drawing.height, argv.data(),
                                  static_cast<int>(argv.size()), start.data(), start.size(),
                                  points.data(), points.size(), &points_length, report.data(),
                                  report.size(), &report_length, error.data(), error.size(),
                                  &error_length);
    EXPECT_LT(points_length, points.size());
    EXPECT_LT(report_length, report.size());
    EXPECT_LT(error_length, error.size());
    run.points.assign(points.data(), points_length);
    run.report.assign(report.data(), report_length);
    run.error.assign(error.data(), error_length);
    return run;
}

transcript program_gridfind(const std::vector<std::string>& arguments, const std::string& start)
{
    run_options options;
    options.arguments = arguments;
    options.files_before = {{"sheet.png", sheet_files().png}, {"start.txt", start}};
    return run_transcript(program_path("gridfind"), "", options);
}

}  // namespace

TEST(LibraryGridfind, TheProgramsBytesFromInkAndFromRgba)
{
    const std::string starts = sheet_files().starts;
    const std::string bad_starts = "48.02 9.03 100 100\n48.021 9.06 200 100\n";
    struct run_case {
        std::vector<std::string> arguments;
        std::string start;
    };
    const std::vector<run_case> cases{
        {{"--step", "0.02,0.03", "--points", "start.txt", "sheet.png"}, starts},
        {{"--step", "1'12\",0.03", "--points", "start.txt", "--report", "json", "sheet.png"}, starts},
        {{"--step", "0.02,0.03", "--points", "start.txt", "--report", "csv", "sheet.png"}, starts},
        // Refusals: a start off the graticule, too few starts, a usage error.
        {{"--step", "0.02,0.03", "--points", "start.txt", "sheet.png"}, bad_starts},
        {{"--step", "0.02,0.03", "--points", "start.txt", "sheet.png"}, "48.02 9.03 100 100\n"},
        {{"--step", "0", "--points", "start.txt", "sheet.png"}, starts},
        {{"--step", "0.02,0.03", "sheet.png"}, starts},
    };
    for (const run_case& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments)
            line += a + " ";
        SCOPED_TRACE(line);
        transcript native = program_gridfind(c.arguments, c.start);
        for (int kind : {velorin_ink_pixels, velorin_rgba_pixels}) {
            library_run run = library_gridfind(c.arguments, c.start, kind);
            EXPECT_EQ(native.status, run.status);
            EXPECT_EQ(native.error_output, run.error);
            EXPECT_EQ(native.output, run.report.empty() && run.status == 0 ? run.points : run.report);
        }
    }
    // The first case found every crossing of the sheet.
    library_run run = library_gridfind(cases[0].arguments, starts, velorin_ink_pixels);
    EXPECT_EQ("# gridfind: 16 crossings found, ", run.points.substr(0, 32));
}

TEST(LibraryGridfind, TheBlockAsStartAndItsRefusal)
{
    // A block from lsqcal fitted on the crossings found starts the finder.
    library_run found = library_gridfind(
        {"--step", "0.02,0.03", "--points", "start.txt", "sheet.png"}, sheet_files().starts,
        velorin_ink_pixels);
    const char* const lsq_arguments[] = {"found.txt"};
    std::vector<char> block(4096), report(1 << 16), error(4096);
    std::size_t block_length = 0, report_length = 0, error_length = 0;
    ASSERT_EQ(0, velorin_lsqcal(found.points.data(), found.points.size(), lsq_arguments, 1,
                                block.data(), block.size(), &block_length, report.data(),
                                report.size(), &report_length, error.data(), error.size(),
                                &error_length));
    const std::string block_text(block.data(), block_length);
    for (const std::string& text : {block_text, std::string("C_X = 1\n")}) {
        std::vector<std::string> arguments{"--step", "0.02,0.03", "--block", "start.txt",
                                           "sheet.png"};
        transcript native = program_gridfind(arguments, text);
        library_run run = library_gridfind(arguments, text, velorin_ink_pixels);
        EXPECT_EQ(native.status, run.status);
        EXPECT_EQ(native.error_output, run.error);
        EXPECT_EQ(native.output, run.points);
    }
}

TEST(LibraryGridfind, SnapLandsOnTheDrawnCrossing)
{
    const fixture& f = sheet_files();
    // Every crossing inside the neatline, clicked four pixels off: within
    // 0.3 px of the truth. A click on bare paper far from any line: no snap.
    double sin_r = std::sin(0.7 * M_PI / 180), cos_r = std::cos(0.7 * M_PI / 180);
    for (const sheet::truth& t : f.drawing.crossings) {
        double x = 0, y = 0, sigma = 0;
        char reason[200];
        ASSERT_EQ(1, velorin_snap_crossing(f.ink.data(), f.drawing.width, f.drawing.height,
                                           t.x + 3, t.y - 2.5, cos_r, sin_r, -sin_r, cos_r, 6,
                                           40, &x, &y, &sigma, reason, sizeof reason))
            << t.lat << " " << t.lon << ": " << reason;
        EXPECT_LT(std::hypot(x - t.x, y - t.y), 0.3) << t.lat << " " << t.lon;
        EXPECT_GT(sigma, 0);
    }
    const sheet::truth& a = f.drawing.crossings[5];
    const sheet::truth& b = f.drawing.crossings[10];
    double x = -1, y = -1, sigma = -1;
    char reason[200] = "?";
    EXPECT_EQ(0, velorin_snap_crossing(f.ink.data(), f.drawing.width, f.drawing.height,
                                       (a.x + b.x) / 2, (a.y + b.y) / 2, 1, 0, 0, 1, 6, 40, &x,
                                       &y, &sigma, reason, sizeof reason));
    EXPECT_EQ("no line there", std::string(reason).substr(0, 13));
}

}  // namespace velorin
