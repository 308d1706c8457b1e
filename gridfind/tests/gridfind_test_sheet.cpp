// A drawn sheet for the tests outside this folder: the engine's comparison
// with the native program (web/tests) and the workbench's fixture. Draws
// one sheet with PROJ and writes into FOLDER:
//   sheet.png or sheet.jpg  the scan
//   sheet.pgm               its ink as gridfind reads the image file (binary
//                           PGM: one byte a pixel, 0 paper, 255 full ink)
//   starts.txt              three crossings near the middle, whole pixels,
//                           a pixel or two off, as lsqcal point lines
//   truth.txt               every crossing on or inside the neatline,
//                           LAT LON X Y with X Y to 0.0001 px
// and prints the --step argument on standard output.
//
//   gridfind_test_sheet small|fixture|large|bench FOLDER
//
// small: 0.06 x 0.09 degrees, Lambert, 16 crossings, PNG (about 700 px);
// fixture: the same without noise, for a PNG small enough to keep;
// large: Gauss-Kruger 0.5 x 0.75 degrees, faint lines, JPEG 85 (about
// 3,700 x 3,800 px, 70 crossings); bench: the benchmark's 12,000 x 9,000 JPEG
// sheet with 169 crossings.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "image_read.h"
#include "sheet_drawing.h"

using namespace velorin;

namespace {

bool write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "gridfind_test_sheet: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: gridfind_test_sheet small|fixture|large|bench FOLDER\n"
                   "Draws a test sheet with PROJ into FOLDER: the image, its ink (PGM), three\n"
                   "start crossings and the true crossings, for the engine's comparison.\n",
                   stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc != 3) {
        fail("usage: gridfind_test_sheet small|fixture|large|bench FOLDER");
        return 2;
    }
    const std::string kind = argv[1];
    const std::string folder = argv[2];
    sheet::plan s;
    std::string step;
    int quality = 0;  // 0: PNG
    if (kind == "small" || kind == "fixture") {
        s.projection = "+proj=lcc +lat_1=47.5 +lat_2=48.5 +lat_0=48 +lon_0=9.5 +ellps=WGS84";
        s.lat0 = 48.0; s.lat1 = 48.06; s.lon0 = 9.0; s.lon1 = 9.09;
        s.step_lat = 0.02; s.step_lon = 0.03;
        s.metres_per_pixel = 10;
        s.margin = 50;
        s.rotation = 0.7;
        s.clutter = 4;
        s.labels = 3;
        s.seed = 25;
        if (kind == "fixture") {
            s.noise = 0;
            s.uneven = 0;
        }
        step = "0.02,0.03";
    } else if (kind == "large") {
        s.projection = "+proj=tmerc +lat_0=0 +lon_0=12 +k=1 +x_0=4500000 +ellps=bessel";
        s.lat0 = 50; s.lat1 = 50.5; s.lon0 = 12; s.lon1 = 12.75;
        s.step_lat = 5.0 / 60; s.step_lon = 5.0 / 60;
        s.metres_per_pixel = 15;
        s.ink = {150, 150, 150};
        s.line_width = 1.2;
        s.rotation = 0.2; s.scale_y = 0.998; s.blur = 0.7; s.noise = 4; s.uneven = 0.2;
        s.clutter = 16; s.labels = 10; s.seed = 14;
        quality = 85;
        step = "0:05";
    } else if (kind == "bench") {
        s.projection = "+proj=lcc +lat_1=46.5 +lat_2=48.5 +lat_0=47.5 +lon_0=10 +ellps=WGS84";
        s.lat0 = 46; s.lat1 = 49; s.lon0 = 7; s.lon1 = 13;
        s.step_lat = 0.25; s.step_lon = 0.5;
        s.metres_per_pixel = 37.8;
        s.margin = 150;
        s.line_width = 2.2;
        s.rotation = 0.3; s.blur = 1.0; s.noise = 3; s.clutter = 40; s.labels = 30; s.seed = 15;
        quality = 90;
        step = "0.25,0.5";
    } else {
        return fail("no sheet '" + kind + "': small, fixture, large or bench");
    }

    sheet::drawing d;
    std::string error;
    if (!sheet::draw(s, d, error))
        return fail(error);
    const std::string image = folder + (quality ? "/sheet.jpg" : "/sheet.png");
    if (!write_bytes(image, quality ? sheet::jpeg_bytes(d, quality) : sheet::png_bytes(d)))
        return fail(image + ": cannot write");

    imageio::ink_image ink;
    if (!imageio::read_image_file(image, ink, error))
        return fail(error);
    std::string pgm = "P5\n" + std::to_string(ink.width) + " " + std::to_string(ink.height) +
                      "\n255\n";
    pgm.append(reinterpret_cast<const char*>(ink.ink.data()), ink.ink.size());
    if (!write_bytes(folder + "/sheet.pgm", pgm))
        return fail(folder + "/sheet.pgm: cannot write");

    // Three crossings around the middle one: it, its east and its north
    // neighbour, rounded and put a pixel or two off.
    const int rows = static_cast<int>(std::lround((s.lat1 - s.lat0) / s.step_lat)) + 1;
    const int cols = static_cast<int>(std::lround((s.lon1 - s.lon0) / s.step_lon)) + 1;
    std::string starts, truth;
    const int middle = (rows / 2) * cols + cols / 2;
    for (int index : {middle, middle + 1, middle - cols}) {
        const sheet::truth& t = d.crossings.at(static_cast<std::size_t>(index));
        char line[160];
        std::snprintf(line, sizeof line, "%.9g %.9g %ld %ld\n", t.lat, t.lon,
                      std::lround(t.x) + 1, std::lround(t.y) - 2);
        starts += line;
    }
    for (const sheet::truth& t : d.crossings) {
        char line[160];
        std::snprintf(line, sizeof line, "%.9g %.9g %.4f %.4f\n", t.lat, t.lon, t.x, t.y);
        truth += line;
    }
    if (!write_bytes(folder + "/starts.txt", starts) || !write_bytes(folder + "/truth.txt", truth))
        return fail(folder + ": cannot write the points");
    std::printf("%s\n", step.c_str());
    return 0;
}
