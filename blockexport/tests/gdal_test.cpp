// blockexport's files read by GDAL itself: gdaltransform maps pixels
// through a world file and through the thin-plate spline of a VRT's
// control points, gdalwarp warps a small image through a VRT, and what
// comes out is compared with the block's own pixel-to-geo model. Skipped
// where GDAL's programs are not installed.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "block_file.h"
#include "test_support.h"
#include "transcript.h"

namespace velorin {

namespace {

// GDAL writes no .aux.xml files beside the test's images.
const std::vector<std::string> quiet = {"--config", "GDAL_PAM_ENABLED", "NO", "-q"};

std::vector<std::string> gdal_args(std::vector<std::string> args, bool with_q = true)
{
    std::vector<std::string> all(quiet.begin(), quiet.end() - (with_q ? 0 : 1));
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

std::string example_text(const std::string& name)
{
    return read_file(std::string(VELORIN_EXAMPLES_DIR) + "/" + name);
}

// The block that a calibrator writes from one of the prepared answer files.
std::string example_block(const char* program, const char* answers, const char* output)
{
    transcript run = run_transcript(program_path(program), example_text(answers));
    EXPECT_EQ(0, run.status) << program;
    return run.files[output];
}

calibration parsed(const std::string& block)
{
    calibration c;
    std::string error;
    EXPECT_TRUE(parse_block(block, "block", c, error)) << error;
    return c;
}

// A grey image of the given size: a PGM written here, made a PNG of the
// given bands by gdal_translate. marked: pixels set to 255 (column, row).
void make_png(const scratch_folder& folder, const std::string& name, int width, int height,
              int bands = 1, const std::vector<std::array<int, 2>>& marked = {})
{
    std::string pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), '\0');
    for (auto [column, row] : marked)
        pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(column)] = '\xff';
    folder.write("source.pgm", "P5\n" + std::to_string(width) + " " + std::to_string(height) +
                                   "\n255\n" + pixels);
    std::vector<std::string> args = {"-of", "PNG"};
    for (int b = 0; b < bands; ++b)
        args.insert(args.end(), {"-b", "1"});
    args.insert(args.end(), {"source.pgm", name});
    command_run run = run_command(folder.folder, "gdal_translate", gdal_args(args));
    ASSERT_EQ(0, run.status) << run.error_output;
}

// A large PNG (bands 1): a small one stretched by gdal_translate.
void make_large_png(const scratch_folder& folder, const std::string& name, int width, int height)
{
    make_png(folder, "small.png", 8, 8);
    command_run run = run_command(
        folder.folder, "gdal_translate",
        gdal_args({"-of", "PNG", "-outsize", std::to_string(width), std::to_string(height),
                   "small.png", name}));
    ASSERT_EQ(0, run.status) << run.error_output;
}

struct position {
    double longitude, latitude;
};

// gdaltransform of GDAL pixel and line pairs through a dataset.
std::vector<position> gdal_positions(const scratch_folder& folder,
                                     const std::vector<std::string>& options,
                                     const std::vector<std::array<double, 2>>& pixels)
{
    std::ostringstream input;
    input.precision(17);
    for (auto [pixel, line] : pixels)
        input << pixel << " " << line << "\n";
    command_run run = run_command(folder.folder, "gdaltransform",
                                  gdal_args(options, false), input.str());
    EXPECT_EQ(0, run.status) << run.error_output;
    std::istringstream output(run.output);
    std::vector<position> positions;
    double lon, lat, z;
    while (output >> lon >> lat >> z)
        positions.push_back({lon, lat});
    EXPECT_EQ(pixels.size(), positions.size());
    return positions;
}

// (n + 1) x (n + 1) GDAL pixels evenly over the image, edges included.
std::vector<std::array<double, 2>> pixel_grid(int width, int height, int n)
{
    std::vector<std::array<double, 2>> pixels;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            pixels.push_back({width * (i / double(n)), height * (j / double(n))});
    return pixels;
}

// How far, in pixels, a position is from the model's position at model
// pixel (x, y): the difference in degrees taken back to pixels through the
// model's own derivatives there (central differences over one pixel),
//   [dx dy] = J^-1 [dlon dlat],  J = d(lon, lat) / d(x, y).
double pixels_off(const calibration& c, double x, double y, position p)
{
    double dlon = p.longitude - model_longitude(c, x, y);
    double dlat = p.latitude - model_latitude(c, x, y);
    double lon_x = (model_longitude(c, x + 0.5, y) - model_longitude(c, x - 0.5, y));
    double lon_y = (model_longitude(c, x, y + 0.5) - model_longitude(c, x, y - 0.5));
    double lat_x = (model_latitude(c, x + 0.5, y) - model_latitude(c, x - 0.5, y));
    double lat_y = (model_latitude(c, x, y + 0.5) - model_latitude(c, x, y - 0.5));
    double det = lon_x * lat_y - lon_y * lat_x;
    double dx = (lat_y * dlon - lon_y * dlat) / det;
    double dy = (-lat_x * dlon + lon_x * dlat) / det;
    return std::hypot(dx, dy);
}

// The numbers that follow key in a JSON text, up to count of them.
std::vector<double> numbers_after(const std::string& json, const std::string& key, int count)
{
    std::vector<double> numbers;
    std::size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos)
        return numbers;
    const char* p = json.c_str() + at + key.size() + 2;
    while (static_cast<int>(numbers.size()) < count && *p) {
        if ((*p >= '0' && *p <= '9') || *p == '-') {
            char* end = nullptr;
            numbers.push_back(std::strtod(p, &end));
            p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}

class BlockexportWithGdal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!on_path("gdaltransform") || !on_path("gdal_translate") || !on_path("gdalwarp") ||
            !on_path("gdalinfo"))
            GTEST_SKIP() << "GDAL's programs (gdal-bin) are not installed";
    }
};

TEST_F(BlockexportWithGdal, WorldFileOfARectfreeBlockGivesTheModelsPositions)
{
    scratch_folder folder;
    std::string block =
        example_block("rectfree", "rectfree-answers.txt", "lake-constance.txt");
    calibration c = parsed(block);
    folder.write("cal.txt", block);
    // A world file does not depend on the image's size: a small image
    // carries it, the pixels are those of the 4400 x 3400 scan.
    make_png(folder, "map.png", 8, 8);
    command_run run = run_command(folder.folder, program_path("blockexport"),
                                  {"--size", "4400x3400", "-o", "map.pgw", "cal.txt"});
    ASSERT_EQ(0, run.status) << run.error_output;

    std::vector<std::array<double, 2>> pixels = pixel_grid(4400, 3400, 44);
    std::vector<position> positions = gdal_positions(folder, {"map.png"}, pixels);
    ASSERT_EQ(pixels.size(), positions.size());
    double worst = 0;
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        double x = pixels[k][0] - 0.5, y = pixels[k][1] - 0.5;
        worst = std::fmax(worst, std::fabs(positions[k].longitude - model_longitude(c, x, y)));
        worst = std::fmax(worst, std::fabs(positions[k].latitude - model_latitude(c, x, y)));
    }
    EXPECT_LT(worst, 1e-9);
    std::printf("world file of lake-constance.txt: GDAL within %.2g degree of the model\n", worst);
}

TEST_F(BlockexportWithGdal, VrtOfAPolynomialBlockAgreesWithTheModelWithinAPixelsTwentieth)
{
    const struct {
        const char* program;
        const char* answers;
        const char* output;
        int width, height;  // a little beyond the calibration grid
    } examples[] = {
        {"conecal", "conecal-answers.txt", "tyrol-200k.txt", 8000, 4500},
        {"quadcal", "quadcal-answers.txt", "kiel-bay-chart.txt", 5800, 4900},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.output);
        scratch_folder folder;
        std::string block = example_block(e.program, e.answers, e.output);
        calibration c = parsed(block);
        folder.write("cal.txt", block);
        make_large_png(folder, "map.png", e.width, e.height);
        command_run run = run_command(folder.folder, program_path("blockexport"),
                                      {"--vrt", "--image", "map.png", "cal.txt"});
        ASSERT_EQ(0, run.status) << run.error_output;

        // 101 x 101 pixels, most of them between the control points.
        std::vector<std::array<double, 2>> pixels = pixel_grid(e.width, e.height, 100);
        std::vector<position> positions = gdal_positions(folder, {"-tps", "map.vrt"}, pixels);
        ASSERT_EQ(pixels.size(), positions.size());
        double worst = 0;
        for (std::size_t k = 0; k < pixels.size(); ++k)
            worst = std::fmax(worst, pixels_off(c, pixels[k][0] - 0.5, pixels[k][1] - 0.5,
                                                positions[k]));
        EXPECT_LT(worst, 0.05);
        std::printf("VRT of %s: gdaltransform -tps within %.4f pixel of the model\n", e.output,
                    worst);
    }
}

TEST_F(BlockexportWithGdal, WarpedImageCoversWhatTheModelSaysAndKeepsItsBands)
{
    // A curved nine-value model over a 64 x 48 image:
    //   lon = 10 + 0.0001 y + 0.01 x + 2e-6 x y   (C_Long: u = y, v = x)
    //   lat = 48 + 0.0002 x + 3e-6 x^2 - 0.01 y   (C_Lat: u = x, v = y)
    // and a 3 x 3 white mark centred on pixel (40, 10).
    calibration c;
    c.terms = biquad_terms;
    c.c_long[0] = 10;
    c.c_long[1] = 0.0001;
    c.c_long[3] = 0.01;
    c.c_long[4] = 2e-6;
    c.c_lat[0] = 48;
    c.c_lat[1] = 0.0002;
    c.c_lat[2] = 3e-6;
    c.c_lat[3] = -0.01;
    c.c_x[0] = -1000;  // roughly the inverse; not used by the export
    c.c_x[3] = 100;
    c.c_y[0] = 4800;
    c.c_y[3] = -100;
    scratch_folder folder;
    folder.write("cal.txt", block_text(c));
    std::vector<std::array<int, 2>> mark;
    for (int row = 9; row <= 11; ++row)
        for (int column = 39; column <= 41; ++column)
            mark.push_back({column, row});
    make_png(folder, "map.png", 64, 48, 3, mark);
    command_run run = run_command(folder.folder, program_path("blockexport"),
                                  {"--vrt", "--image", "map.png", "cal.txt"});
    ASSERT_EQ(0, run.status) << run.error_output;
    run = run_command(folder.folder, "gdalwarp",
                      gdal_args({"-tps", "-t_srs", "EPSG:4326", "map.vrt", "map.tif"}));
    ASSERT_EQ(0, run.status) << run.error_output;
    run = run_command(folder.folder, "gdalinfo", {"-json", "map.tif"});
    ASSERT_EQ(0, run.status) << run.error_output;
    const std::string& info = run.output;

    // The box of the image's outline under the model: its four edges,
    // model X -0.5 .. 63.5 and Y -0.5 .. 47.5, in 1000 steps each.
    double lon_min = INFINITY, lon_max = -INFINITY, lat_min = INFINITY, lat_max = -INFINITY;
    for (int k = 0; k <= 1000; ++k) {
        double t = k / 1000.0;
        const double edge[4][2] = {{-0.5 + 64 * t, -0.5}, {-0.5 + 64 * t, 47.5},
                                   {-0.5, -0.5 + 48 * t}, {63.5, -0.5 + 48 * t}};
        for (const auto& p : edge) {
            double lon = model_longitude(c, p[0], p[1]), lat = model_latitude(c, p[0], p[1]);
            lon_min = std::fmin(lon_min, lon);
            lon_max = std::fmax(lon_max, lon);
            lat_min = std::fmin(lat_min, lat);
            lat_max = std::fmax(lat_max, lat);
        }
    }
    std::vector<double> transform = numbers_after(info, "geoTransform", 6);
    std::vector<double> upper_left = numbers_after(info, "upperLeft", 2);
    std::vector<double> lower_right = numbers_after(info, "lowerRight", 2);
    ASSERT_EQ(6u, transform.size());
    ASSERT_EQ(2u, upper_left.size());
    ASSERT_EQ(2u, lower_right.size());
    // gdalwarp rounds the extent to whole output pixels.
    double pixel_width = std::fabs(transform[1]), pixel_height = std::fabs(transform[5]);
    EXPECT_NEAR(lon_min, upper_left[0], pixel_width);
    EXPECT_NEAR(lat_max, upper_left[1], pixel_height);
    EXPECT_NEAR(lon_max, lower_right[0], pixel_width);
    EXPECT_NEAR(lat_min, lower_right[1], pixel_height);
    std::size_t bands = 0;
    for (std::size_t at = info.find("\"band\":"); at != std::string::npos;
         at = info.find("\"band\":", at + 1))
        ++bands;
    EXPECT_EQ(3u, bands);

    // The mark lands on the model's position of pixel (40, 10).
    run = run_command(folder.folder, "gdal_translate",
                      gdal_args({"-of", "XYZ", "-b", "2", "map.tif", "map.xyz"}));
    ASSERT_EQ(0, run.status) << run.error_output;
    std::istringstream cells(read_file(folder.path("map.xyz")));
    double lon, lat, value, lon_sum = 0, lat_sum = 0;
    int marked = 0;
    while (cells >> lon >> lat >> value) {
        if (value == 255) {
            lon_sum += lon;
            lat_sum += lat;
            ++marked;
        }
    }
    ASSERT_GT(marked, 0);
    EXPECT_NEAR(model_longitude(c, 40, 10), lon_sum / marked, pixel_width);
    EXPECT_NEAR(model_latitude(c, 40, 10), lat_sum / marked, pixel_height);
}

}  // namespace

}  // namespace velorin
