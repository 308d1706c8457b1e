// The SVG document: its layers and view, labels, the image reference,
// well-formed XML (checked with xmllint), and overlays rendered by headless
// Chromium.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <png.h>

#include "svg.h"
#include "test_support.h"

namespace velorin {

namespace {

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(BlockviewSvg, AffineOverlayHasGraticuleAndLabelsButNoRoundTripLayer)
{
    scratch_folder folder;
    folder.write("cal.txt", affine_example_file);
    blockview_run run = run_blockview(folder, {"--size", "1000x1000", "--step", "0.5", "cal.txt"});
    ASSERT_EQ(0, run.status) << run.error_output;
    // Lines at 48.5 and 49 N (Y = 600, 100) and 9 and 9.5 E (X = 100, 600).
    EXPECT_EQ(2u, count_of(run.output, "<polyline class=\"parallel\""));
    EXPECT_EQ(2u, count_of(run.output, "<polyline class=\"meridian\""));
    EXPECT_NE(std::string::npos, run.output.find("points=\"-0.50,600.00 999.50,600.00\""));
    EXPECT_NE(std::string::npos, run.output.find("points=\"600.00,999.50 600.00,-0.50\""));
    for (const char* label : {">48\u00b030'N<", ">49\u00b000'N<", ">9\u00b000'E<", ">9\u00b030'E<"})
        EXPECT_NE(std::string::npos, run.output.find(label)) << label;
    EXPECT_EQ(std::string::npos, run.output.find("round-trip"));
    EXPECT_EQ(std::string::npos, run.output.find("legend"));
}

// At a step of 0.1 degrees the affine example has parallels at 48.2 ..
// 49.1 N (Y = 49100 - 1000 lat: 900 .. 0) and meridians at 8.9 .. 9.8 E
// (X = -8900 + 1000 lon: 0 .. 900), a hundred pixels apart: every one is
// labelled, those at the map's edges and corners too.
TEST(BlockviewSvg, EveryLineIsLabelledTheEdgeLinesToo)
{
    scratch_folder folder;
    folder.write("cal.txt", affine_example_file);
    blockview_run run = run_blockview(folder, {"--size", "1000x1000", "--step", "0.1", "cal.txt"});
    ASSERT_EQ(0, run.status) << run.error_output;
    const char* labels[] = {
        ">48\u00b012'N<", ">48\u00b018'N<", ">48\u00b024'N<", ">48\u00b030'N<", ">48\u00b036'N<",
        ">48\u00b042'N<", ">48\u00b048'N<", ">48\u00b054'N<", ">49\u00b000'N<", ">49\u00b006'N<",
        ">8\u00b054'E<",  ">9\u00b000'E<",  ">9\u00b006'E<",  ">9\u00b012'E<",  ">9\u00b018'E<",
        ">9\u00b024'E<",  ">9\u00b030'E<",  ">9\u00b036'E<",  ">9\u00b042'E<",  ">9\u00b048'E<",
    };
    for (const char* label : labels)
        EXPECT_EQ(1u, count_of(run.output, label)) << label;
    EXPECT_EQ(20u, count_of(run.output, "<text "));
}

// The drawing's viewBox, read from the document.
struct view_box {
    double x = 0, y = 0, width = 0, height = 0;
};

view_box view_box_of(const std::string& svg)
{
    view_box v;
    std::size_t at = svg.find("viewBox=\"");
    EXPECT_NE(std::string::npos, at);
    if (at != std::string::npos) {
        EXPECT_EQ(4, std::sscanf(svg.c_str() + at, "viewBox=\"%lf %lf %lf %lf\"", &v.x, &v.y,
                                 &v.width, &v.height));
    }
    return v;
}

// The x and y attributes of every element of a group, in order.
std::vector<std::pair<double, double>> positions_in_group(const std::string& svg,
                                                          const std::string& id)
{
    std::vector<std::pair<double, double>> found;
    std::size_t from = svg.find("<g id=\"" + id + "\"");
    std::size_t to = svg.find("</g>", from);
    if (from == std::string::npos)
        return found;
    for (std::size_t at = svg.find(" x=\"", from); at < to; at = svg.find(" x=\"", at + 1)) {
        double x = 0, y = 0;
        if (std::sscanf(svg.c_str() + at, " x=\"%lf\" y=\"%lf\"", &x, &y) == 2)
            found.push_back({x, y});
    }
    return found;
}

// The document fills a browser window (width and height 100%, the viewBox
// takes in the map and its margin); labels and legend stand outside the
// map; --layers chooses the groups, and with the graticule alone the
// drawing is the map exactly.
TEST(BlockviewSvg, ViewBoxTakesInTheMapAndLayersAreChosen)
{
    scratch_folder folder;
    folder.write("bent.txt", bent_nine_value_file);
    folder.write("cal.txt", affine_example_file);
    blockview_run all = run_blockview(folder, {"--size", "1000x800", "bent.txt"});
    ASSERT_EQ(0, all.status) << all.error_output;
    EXPECT_NE(std::string::npos, all.output.find(" width=\"100%\" height=\"100%\" viewBox=\""));
    view_box v = view_box_of(all.output);
    EXPECT_LT(v.x, 0);
    EXPECT_LT(v.y, 0);
    EXPECT_GT(v.x + v.width, 1000);
    EXPECT_GT(v.y + v.height, 800);
    for (const char* id : {"graticule", "labels", "round-trip", "legend"})
        EXPECT_EQ(1u, count_of(all.output, "<g id=\"" + std::string(id) + "\"")) << id;
    // The legend's box and text lie right of the map, inside the viewBox.
    auto legend = positions_in_group(all.output, "legend");
    ASSERT_FALSE(legend.empty());
    for (const auto& [x, y] : legend) {
        EXPECT_GT(x, 1000);
        EXPECT_LT(x, v.x + v.width);
        EXPECT_GE(y, 0);
        EXPECT_LT(y, v.y + v.height);
    }

    blockview_run affine = run_blockview(folder, {"--size", "1000x1000", "cal.txt"});
    ASSERT_EQ(0, affine.status) << affine.error_output;
    auto labels = positions_in_group(affine.output, "labels");
    ASSERT_FALSE(labels.empty());
    for (const auto& [x, y] : labels)
        EXPECT_TRUE(x < 0 || x > 1000 || y < 0 || y > 1000) << x << ", " << y;

    blockview_run chosen =
        run_blockview(folder, {"--size", "1000x800", "--layers", "graticule,labels", "bent.txt"});
    ASSERT_EQ(0, chosen.status) << chosen.error_output;
    EXPECT_EQ(1u, count_of(chosen.output, "<g id=\"graticule\""));
    EXPECT_EQ(1u, count_of(chosen.output, "<g id=\"labels\""));
    EXPECT_EQ(0u, count_of(chosen.output, "round-trip"));
    EXPECT_EQ(0u, count_of(chosen.output, "legend"));

    blockview_run lines = run_blockview(folder, {"--size", "1000x800", "--layers=graticule", "bent.txt"});
    ASSERT_EQ(0, lines.status) << lines.error_output;
    EXPECT_NE(std::string::npos, lines.output.find("viewBox=\"0 0 1000 800\""));
    EXPECT_EQ(0u, count_of(lines.output, "<g id=\"labels\""));
    EXPECT_EQ(0u, count_of(lines.output, "<text"));
}

// --image with -o in another folder: the reference goes from the output's
// folder to the image, and an image that is not there is warned about.
TEST(BlockviewSvg, TheImageIsReferencedFromTheOutputsFolder)
{
    scratch_folder folder;
    folder.write("cal.txt", affine_example_file);
    std::filesystem::create_directory(folder.path("maps"));
    std::filesystem::create_directory(folder.path("out"));
    folder.write("maps/sheet 1.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x03\xe8\0\0\x03\x20"
                                                 "\x08\x02\0\0\0CRC!", 33));
    const struct {
        std::vector<std::string> args;
        const char* svg;
        const char* href;
        std::string warning;
    } cases[] = {
        {{"--image", "maps/sheet 1.png", "-o", "out/check.svg", "cal.txt"}, "out/check.svg",
         "../maps/sheet%201.png", ""},
        {{"--image", "maps/sheet 1.png", "-o", "check.svg", "cal.txt"}, "check.svg",
         "maps/sheet%201.png", ""},
        {{"--image", "./maps/../maps/sheet 1.png", "-o", "maps/check.svg", "cal.txt"},
         "maps/check.svg", "sheet%201.png", ""},
        {{"--image", folder.path("maps/sheet 1.png"), "-o", "out/abs.svg", "cal.txt"},
         "out/abs.svg", "", ""},
        {{"--size", "1000x800", "--image", "maps/absent.png", "-o", "out/gone.svg", "cal.txt"},
         "out/gone.svg", "../maps/absent.png",
         "blockview: warning: the SVG refers to the image as '../maps/absent.png', which is not "
         "found from the folder of out/gone.svg\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        blockview_run run = run_blockview(folder, c.args);
        ASSERT_EQ(0, run.status) << run.error_output;
        EXPECT_EQ(c.warning, run.error_output);
        std::string href = *c.href ? c.href : path_as_uri(folder.path("maps/sheet 1.png"));
        EXPECT_NE(std::string::npos,
                  read_file(folder.path(c.svg)).find("xlink:href=\"" + href + "\"/>"));
    }
}

TEST(BlockviewSvg, NineValueOverlayShadesTheRoundTripAndHasALegend)
{
    scratch_folder folder;
    folder.write("bent.txt", bent_nine_value_file);
    folder.write("linear.txt", linear_nine_value_file);
    // The bent block is off by 1100 pixels and more everywhere: every row
    // of cells is one rectangle of the last class.
    blockview_run bent = run_blockview(folder, {"--size", "1000x800", "bent.txt"});
    ASSERT_EQ(0, bent.status) << bent.error_output;
    EXPECT_EQ(100u, count_of(bent.output, "fill=\"#800080\"/>"));
    EXPECT_NE(std::string::npos, bent.output.find("<g id=\"legend\""));
    // The linear block agrees with itself: the layer is empty, the largest
    // disagreement rounds to 0.00 px.
    blockview_run linear = run_blockview(folder, {"--size", "1000x800", "linear.txt"});
    ASSERT_EQ(0, linear.status) << linear.error_output;
    EXPECT_NE(std::string::npos,
              linear.output.find("<g id=\"round-trip\" fill-opacity=\"0.35\">\n</g>\n"));
    EXPECT_NE(std::string::npos, linear.output.find(">largest: 0.00 px<"));
}

TEST(BlockviewSvg, EscapesPathsForUris)
{
    EXPECT_EQ("maps/Blatt%2012%23a.png", path_as_uri("maps/Blatt 12#a.png"));
    EXPECT_EQ("/tmp/K%C3%B6ln%25.jpg", path_as_uri("/tmp/K\xc3\xb6ln%.jpg"));
}

// Runs xmllint on a file; empty when well-formed, else its complaint.
std::string xmllint_complaint(const std::string& path)
{
    std::string command = "xmllint --noout '" + path + "' 2>&1";
    std::string complaint;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "cannot start xmllint";
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        complaint += buffer;
    int status = pclose(pipe);
    return status == 0 ? "" : complaint + "(xmllint failed)";
}

TEST(BlockviewSvg, DocumentsAreWellFormedXml)
{
    if (!on_path("xmllint"))
        GTEST_SKIP() << "xmllint not found: install libxml2-utils to check the SVG documents";
    scratch_folder folder;
    folder.write("cal & <co>.txt", affine_example_file);
    folder.write("M\xfcnchen.txt", affine_example_file);
    folder.write("a\x01\x1b[1m.txt", affine_example_file);
    folder.write("bent.txt", bent_nine_value_file);
    folder.write("linear.txt", linear_nine_value_file);
    const std::vector<std::vector<std::string>> runs = {
        {"--size", "1000x1000", "-o", "affine.svg", "cal & <co>.txt"},
        {"--size", "1000x1000", "--image", "Blatt 7 & \"8\".png", "-o", "image.svg", "cal & <co>.txt"},
        {"--size", "1000x1000", "--image", "K\xf6ln\x02.png", "-o", "latin1.svg", "M\xfcnchen.txt"},
        {"--size", "1000x1000", "-o", "control.svg", "a\x01\x1b[1m.txt"},
        {"--size", "1000x800", "-o", "bent.svg", "bent.txt"},
        {"--size", "37x5000", "-o", "linear.svg", "linear.txt"},
    };
    for (const auto& args : runs) {
        std::string output = args[args.size() - 2];
        SCOPED_TRACE(output);
        blockview_run run = run_blockview(folder, args);
        ASSERT_EQ(0, run.status) << run.error_output;
        EXPECT_EQ("", xmllint_complaint(folder.path(output)));
        EXPECT_EQ(std::string::npos, read_file(folder.path(output)).find('\x01'));
    }
}

// Reads a PNG file into 8-bit RGBA rows; false when it cannot.
bool read_png(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

// What headless Chromium shows of an SVG file in a window of the given
// size, on its white page.
struct screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* pixel(int x, int y) const
    {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    bool is_red(int x, int y) const
    {
        const unsigned char* p = pixel(x, y);
        return p[0] > 150 && p[1] < 120 && p[2] < 120;
    }
    bool is_white(int x, int y) const
    {
        const unsigned char* p = pixel(x, y);
        return p[0] > 245 && p[1] > 245 && p[2] > 245;
    }
    // The shading of the last round-trip class, #800080 at 0.35 over
    // white: (0.65 * 255 + 0.35 * 128, 0.65 * 255, same as red) =
    // (210.6, 165.75, 210.6).
    bool is_shaded_purple(int x, int y) const
    {
        const unsigned char* p = pixel(x, y);
        return std::abs(p[0] - 211) < 12 && std::abs(p[1] - 166) < 12 && std::abs(p[2] - 211) < 12;
    }
};

bool take_screenshot(const scratch_folder& folder, const std::string& svg, int width, int height,
                     screenshot& shot, std::string& log)
{
    std::string command =
        "cd '" + folder.folder + "' && timeout 120 chromium --headless --no-sandbox --disable-gpu "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--no-first-run --hide-scrollbars --force-device-scale-factor=1 "
        "--user-data-dir='" + folder.path("profile") + "' --window-size=" + std::to_string(width) +
        "," + std::to_string(height) + " --screenshot='" + folder.path("shot.png") + "' 'file://" +
        folder.path(svg) + "' >chromium.log 2>&1";
    int status = std::system(command.c_str());
    log = read_file(folder.path("chromium.log"));
    return status == 0 && read_png(folder.path("shot.png"), shot.width, shot.height, shot.rgba) &&
           shot.width == width && shot.height == height;
}

// The affine example at a step of half a degree, the graticule alone (no
// margin: the drawing is the map), drawn by Chromium in a window of the
// map's size: the 48.5 parallel (pixel row 600) and the 9.5 meridian
// (pixel column 600) are red, the cells between the lines stay white.
TEST(BlockviewSvg, ChromiumRendersTheLinesWhereTheModelPutsThem)
{
    if (!on_path("chromium"))
        GTEST_SKIP() << "chromium not found: install the Debian package chromium to run the "
                        "rendering check";
    scratch_folder folder;
    folder.write("cal.txt", affine_example_file);
    blockview_run run = run_blockview(folder, {"--size", "1000x1000", "--step", "0.5", "--layers",
                                               "graticule", "-o", "overlay.svg", "cal.txt"});
    ASSERT_EQ(0, run.status) << run.error_output;
    screenshot shot;
    std::string log;
    ASSERT_TRUE(take_screenshot(folder, "overlay.svg", 1000, 1000, shot, log)) << log;
    for (int x : {300, 450, 800, 990})
        EXPECT_TRUE(shot.is_red(x, 600)) << "48.5 parallel at X " << x;
    for (int y : {300, 450, 800, 990})
        EXPECT_TRUE(shot.is_red(600, y)) << "9.5 meridian at Y " << y;
    EXPECT_TRUE(shot.is_red(300, 100)) << "49 parallel";
    EXPECT_TRUE(shot.is_red(100, 300)) << "9 meridian";
    for (int y : {300, 450, 800})
        for (int x : {300, 450, 800})
            EXPECT_TRUE(shot.is_white(x, y)) << "between the lines at " << x << ", " << y;
}

// A 4000 x 3000 map in an 800 x 600 window shows whole: the browser scales
// the viewBox (vx, vy, vw, vh) into the window by s = min(800 / vw,
// 600 / vh), centred, so map point (X, Y) is at window point
// ((800 - s vw) / 2 + s (X - vx), (600 - s vh) / 2 + s (Y - vy)). The bent
// block shades the whole map in the last class; near all four corners of
// the map the shading shows, and the margin left of the map stays white.
TEST(BlockviewSvg, ChromiumShowsTheWholeMapInTheWindow)
{
    if (!on_path("chromium"))
        GTEST_SKIP() << "chromium not found: install the Debian package chromium to run the "
                        "rendering check";
    scratch_folder folder;
    folder.write("bent.txt", bent_nine_value_file);
    blockview_run run = run_blockview(folder, {"--size", "4000x3000", "-o", "big.svg", "bent.txt"});
    ASSERT_EQ(0, run.status) << run.error_output;
    view_box v = view_box_of(read_file(folder.path("big.svg")));
    ASSERT_GT(v.width, 0);
    ASSERT_GT(v.height, 0);
    screenshot shot;
    std::string log;
    ASSERT_TRUE(take_screenshot(folder, "big.svg", 800, 600, shot, log)) << log;
    double s = std::min(800 / v.width, 600 / v.height);
    auto window_x = [&](double x) { return static_cast<int>((800 - s * v.width) / 2 + s * (x - v.x)); };
    auto window_y = [&](double y) { return static_cast<int>((600 - s * v.height) / 2 + s * (y - v.y)); };
    for (double x : {40.0, 3960.0})
        for (double y : {40.0, 2960.0})
            EXPECT_TRUE(shot.is_shaded_purple(window_x(x), window_y(y)))
                << "map point " << x << ", " << y << " at window point " << window_x(x) << ", "
                << window_y(y);
    EXPECT_TRUE(shot.is_white(window_x(v.x / 2), window_y(1500)));
}

}  // namespace

}  // namespace velorin
