// gridfind on synthetic scans drawn with PROJ: how many crossings inside the
// neatline it finds, how far from the truth, lsqcal fitted on them against
// lsqcal fitted on 25 crossings read as whole pixels, and the CPU time of
// the program. Prints the table of the README.
//
//   gridfind_accuracy GRIDFIND [--quick] [--keep FOLDER]
//
// --quick draws the sheets at a third of their size (a smoke run); --keep
// leaves the images, start points and results in FOLDER.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "calibration_fit.h"
#include "point_list.h"
#include "sheet_drawing.h"

using namespace velorin;

extern char** environ;

namespace {

// One benchmark row: the drawing plan, how its image is encoded, and the --step argument gridfind
// is given; name is the table's first column.
struct bench_sheet {
    std::string name;
    sheet::plan plan;
    std::string format;  // png, jpeg, tiff
    // JPEG quality, read only when format is "jpeg".
    int quality = 90;
    // Must give the same spacing as plan.step_lat and plan.step_lon, though some rows use another
    // notation, e.g. "15'" against 0.25 degrees both ways, or "0:05" against 5/60.
    std::string step;    // the --step argument
};

// Five sheets. With quick, metres per pixel is multiplied by 3, so each side has about a third of
// the pixels while the extent and the crossings stay the same.
std::vector<bench_sheet> sheets(bool quick)
{
    std::vector<bench_sheet> list;
    // Scale divisor: 1 for a full run, 3 for --quick.
    double f = quick ? 3 : 1;
    {
        bench_sheet b;
        b.name = "UTM 0.1 x 0.15 deg, lines, black, PNG";
        sheet::plan& s = b.plan;
        s.projection = "+proj=utm +zone=32 +ellps=WGS84";
        s.lat0 = 48.0; s.lat1 = 48.1; s.lon0 = 9.0; s.lon1 = 9.15;
        s.step_lat = 0.02; s.step_lon = 0.025;
        s.metres_per_pixel = 3.0 * f;
        s.rotation = 0.4; s.blur = 0.8; s.noise = 3; s.clutter = 14; s.labels = 10;
        s.letter_over_crossing = true;
        s.seed = 11;
        b.format = "png";
        b.step = "0.02,0.025";
        list.push_back(b);
    }
    {
        bench_sheet b;
        b.name = "LCC 2 x 3 deg, crosses, brown, JPEG 80";
        sheet::plan& s = b.plan;
        s.projection = "+proj=lcc +lat_1=47.5 +lat_2=48.5 +lat_0=48 +lon_0=9.5 +ellps=WGS84";
        s.lat0 = 47; s.lat1 = 49; s.lon0 = 8; s.lon1 = 11;
        s.step_lat = 0.25; s.step_lon = 0.25;
        s.metres_per_pixel = 60 * f;
        s.kind = sheet::graticule_kind::crosses;
        s.arm = 24;
        s.ink = {120, 60, 30};
        s.rotation = -1.5; s.scale_y = 1.003; s.blur = 1.0; s.noise = 4; s.clutter = 20;
        s.labels = 12; s.seed = 12;
        b.format = "jpeg";
        b.quality = 80;
        b.step = "15'";
        list.push_back(b);
    }
    {
        bench_sheet b;
        b.name = "LCC 6 x 12 deg, lines, blue, JPEG 65";
        sheet::plan& s = b.plan;
        s.projection = "+proj=lcc +lat_1=43 +lat_2=47 +lat_0=45 +lon_0=6 +ellps=WGS84";
        s.lat0 = 42; s.lat1 = 48; s.lon0 = 0; s.lon1 = 12;
        s.step_lat = 1; s.step_lon = 1;
        s.metres_per_pixel = 300 * f;
        s.ink = {40, 80, 200};
        s.rotation = 0.8; s.blur = 1.2; s.noise = 5; s.uneven = 0.3; s.clutter = 24;
        s.labels = 10; s.seed = 13;
        b.format = "jpeg";
        b.quality = 65;
        b.step = "1";
        list.push_back(b);
    }
    {
        bench_sheet b;
        b.name = "Gauss-Kruger 0.5 x 0.75 deg, faint lines, TIFF";
        sheet::plan& s = b.plan;
        s.projection = "+proj=tmerc +lat_0=0 +lon_0=12 +k=1 +x_0=4500000 +ellps=bessel";
        s.lat0 = 50; s.lat1 = 50.5; s.lon0 = 12; s.lon1 = 12.75;
        s.step_lat = 5.0 / 60; s.step_lon = 5.0 / 60;
        s.metres_per_pixel = 15 * f;
        s.ink = {150, 150, 150};
        s.line_width = 1.2;
        s.rotation = 0.2; s.scale_y = 0.998; s.blur = 0.7; s.noise = 4; s.uneven = 0.2;
        s.clutter = 16; s.labels = 10; s.seed = 14;
        b.format = "tiff";
        b.step = "0:05";
        list.push_back(b);
    }
    {
        bench_sheet b;
        b.name = "LCC 3 x 6 deg, 12,000 x 9,000, lines, JPEG 90";
        sheet::plan& s = b.plan;
        s.projection = "+proj=lcc +lat_1=46.5 +lat_2=48.5 +lat_0=47.5 +lon_0=10 +ellps=WGS84";
        s.lat0 = 46; s.lat1 = 49; s.lon0 = 7; s.lon1 = 13;
        s.step_lat = 0.25; s.step_lon = 0.5;
        s.metres_per_pixel = 37.8 * f;
        // The margin shrinks with the image, 150 px in a full run and 50 px with --quick.
        s.margin = 150 / f;
        s.line_width = 2.2;
        s.rotation = 0.3; s.blur = 1.0; s.noise = 3; s.clutter = 40; s.labels = 30; s.seed = 15;
        b.format = "jpeg";
        b.quality = 90;
        b.step = "0.25,0.5";
        list.push_back(b);
    }
    return list;
}

bool write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // The stream state after writing: false if the file could not be opened or written.
    return static_cast<bool>(out);
}

std::string read_text(const std::string& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs a program; its status and CPU seconds (user + system).
int run(const std::vector<std::string>& args, double& cpu)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    // posix_spawn does not search PATH, so GRIDFIND must be a path to the program. A failed spawn
    // returns -1.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // wait4 fills usage with the child's own resources only, so the CPU time excludes the drawing
    // and encoding done in this process.
    wait4(pid, &status, 0, &usage);
    // Seconds plus microseconds for both parts, e.g. user 1 s 250000 us and system 0 s 50000 us
    // give 1.3.
    cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
          usage.ru_stime.tv_usec / 1e6;
    // Death by a signal also gives -1, which main treats as a failed run.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Geo-to-pixel error of a block against the drawing over a 21 x 21 grid
// inside the neatline: RMS and maximum, pixels.
void block_error(const calibration& block, const sheet::plan& s, double& rms, double& max)
{
    double sum = 0;
    int n = 0;
    max = 0;
    std::string error;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            // i and j divide each side into 20 equal parts, corners included, so n is always 441.
            // For the first sheet, i = 10 gives lat 48.05.
            double lat = s.lat0 + (s.lat1 - s.lat0) * i / 20, lon = s.lon0 + (s.lon1 - s.lon0) * j / 20;
            double x, y;
            // The drawing's own projection gives the true pixel of each sample.
            sheet::pixel_of(s, lat, lon, x, y, error);
            double d = std::hypot(model_pixel_x(block, lat, lon) - x, model_pixel_y(block, lat, lon) - y);
            sum += d * d;
            ++n;
            max = std::max(max, d);
        }
    rms = std::sqrt(sum / n);
}

bool lsqcal_block(const std::vector<point_reading>& points, calibration& block)
{
    calibration_fit fit;
    std::string error;
    if (!fit_calibration(points, std::vector<bool>(points.size(), true), fit_settings{}, fit, error)) {
        std::fprintf(stderr, "gridfind_accuracy: lsqcal refuses: %s\n", error.c_str());
        return false;
    }
    block = fit.block;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage =
        "usage: gridfind_accuracy GRIDFIND [--quick] [--verbose] [--keep FOLDER]\n"
        "Draws the benchmark's sheets with PROJ, runs the gridfind program GRIDFIND on\n"
        "each from three rough starts and prints the table of what it found against\n"
        "the truth (--quick: smaller sheets; --keep: leave the sheets in FOLDER).\n";
    // --help alone goes to stdout, and the exit status reports whether it could be written.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    // The first argument must be the program, not an option.
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string program = argv[1];
    bool quick = false, verbose = false;
    std::string keep;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keep = argv[++i];
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    // mkdtemp rewrites the XXXXXX inside this array, so the array must be writable and outlive the
    // call.
    char folder_template[] = "/tmp/gridfind-accuracy-XXXXXX";
    std::string folder = keep.empty() ? std::string(mkdtemp(folder_template)) : keep;
    // Creates a --keep folder that does not exist yet. For the mkdtemp folder the call only fails
    // because the folder already exists.
    mkdir(folder.c_str(), 0777);
    std::printf("| sheet | size px | crossings | found | over 1 px | RMS px | max px | "
                "lsqcal on found, RMS px | lsqcal on 25 whole px, RMS px | ratio | CPU s |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|\n");
    // Cleared by any failed run or missed target; it decides the exit status.
    bool all_met = true;
    int index = 0;
    for (const bench_sheet& b : sheets(quick)) {
        ++index;
        sheet::drawing d;
        std::string error;
        if (!sheet::draw(b.plan, d, error)) {
            std::fprintf(stderr, "gridfind_accuracy: %s\n", error.c_str());
            return 1;
        }
        // TIFF sheets are always written as LZW strips.
        std::string bytes = b.format == "png"    ? sheet::png_bytes(d)
                            : b.format == "jpeg" ? sheet::jpeg_bytes(d, b.quality)
                                                 : sheet::tiff_bytes(d, sheet::tiff_layout::strips_lzw);
        std::string base = folder + "/sheet" + std::to_string(index);
        std::string image = base + "." + (b.format == "jpeg" ? "jpg" : b.format == "png" ? "png" : "tif");
        write_bytes(image, bytes);
        // Three starts near the middle, read as whole pixels and clicked a
        // pixel or two off.
        int rows = static_cast<int>(std::lround((b.plan.lat1 - b.plan.lat0) / b.plan.step_lat));
        int cols = static_cast<int>(std::lround((b.plan.lon1 - b.plan.lon0) / b.plan.step_lon));
        // Assumes the crossings are stored row by row with cols + 1 to a row.
        auto truth_at = [&](int r, int c) -> const sheet::truth& {
            return d.crossings[static_cast<std::size_t>(r * (cols + 1) + c)];
        };
        std::string starts;
        const int offsets[3][2] = {{2, -1}, {-2, 2}, {1, 2}};
        // For rows 5 and cols 6 the picks are (1, 2), (1, 4) and (3, 3). offsets then move each
        // rounded pixel by up to 2 px in x and y.
        const int picks[3][2] = {{rows / 2 - 1, cols / 2 - 1}, {rows / 2 - 1, cols / 2 + 1},
                                 {rows / 2 + 1, cols / 2}};
        for (int k = 0; k < 3; ++k) {
            const sheet::truth& t = truth_at(picks[k][0], picks[k][1]);
            char line[160];
            // Each start line is LAT LON X Y, with X and Y as whole pixels.
            std::snprintf(line, sizeof line, "%.10g %.10g %ld %ld\n", t.lat, t.lon,
                          std::lround(t.x) + offsets[k][0], std::lround(t.y) + offsets[k][1]);
            starts += line;
        }
        write_bytes(base + "-starts.txt", starts);
        std::string truth_text;
        for (const sheet::truth& t : d.crossings) {
            char line[160];
            // Written only so it can be inspected with --keep. The comparison below reads
            // d.crossings directly.
            std::snprintf(line, sizeof line, "%.10g %.10g %.4f %.4f\n", t.lat, t.lon, t.x, t.y);
            truth_text += line;
        }
        write_bytes(base + "-truth.txt", truth_text);
        double cpu = 0;
        int status = run({program, "--step", b.step, "--points", base + "-starts.txt", "-o",
                          base + "-found.txt", image},
                         cpu);
        // A failed run counts as a missed target, and its row is left out of the table.
        if (status != 0) {
            std::fprintf(stderr, "gridfind_accuracy: %s: gridfind ended with status %d\n",
                         image.c_str(), status);
            all_met = false;
            continue;
        }
        point_list found;
        std::vector<std::string> errors;
        // Parse problems land in errors, and whatever points were read are compared.
        read_point_list(read_text(base + "-found.txt"), "found", found, errors);
        // Truth is keyed on lat and lon rounded to microdegrees, so a found crossing matches when
        // both agree after rounding; lat 48.02 becomes 48020000.
        std::map<std::pair<long, long>, const sheet::truth*> truth;
        for (const sheet::truth& t : d.crossings)
            truth[{std::lround(t.lat * 1e6), std::lround(t.lon * 1e6)}] = &t;
        int matched = 0, wrong = 0;
        double sum = 0, max = 0;
        for (const point_reading& p : found.points) {
            auto it = truth.find({std::lround(p.lat * 1e6), std::lround(p.lon * 1e6)});
            if (it == truth.end()) {
                ++wrong;  // a crossing outside the neatline
                continue;
            }
            double e = std::hypot(p.x - it->second->x, p.y - it->second->y);
            ++matched;
            if (verbose && e > 0.3)
                std::fprintf(stderr, "%s: %.10g %.10g found %.3f %.3f, truth %.3f %.3f: %.3f px\n",
                             image.c_str(), p.lat, p.lon, p.x, p.y, it->second->x, it->second->y, e);
            // A matched crossing over 1 px counts as wrong, yet it still enters the RMS and the
            // maximum.
            if (e > 1)
                ++wrong;
            sum += e * e;
            max = std::max(max, e);
        }
        // With no match, rms is 0 instead of a division by zero.
        double rms = matched ? std::sqrt(sum / matched) : 0;
        // lsqcal on the found crossings, and on 25 read as whole pixels.
        std::vector<point_reading> whole;
        // 5 x 5 crossings spread evenly, corners included. For rows 5, i * 5 / 4 gives 0, 1.25,
        // 2.5, 3.75 and 5, which round to 0, 1, 3, 4 and 5 (lround takes 2.5 to 3).
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                const sheet::truth& t = truth_at(static_cast<int>(std::lround(i * rows / 4.0)),
                                                 static_cast<int>(std::lround(j * cols / 4.0)));
                // floor(x + 0.5) rounds halves up to a whole pixel, simulating a reader who clicks
                // whole pixels.
                whole.push_back({t.lat, t.lon, std::floor(t.x + 0.5), std::floor(t.y + 0.5), 0});
            }
        calibration on_found, on_whole;
        double found_rms = 0, found_max = 0, whole_rms = 0, whole_max = 0;
        if (lsqcal_block(found.points, on_found))
            block_error(on_found, b.plan, found_rms, found_max);
        if (lsqcal_block(whole, on_whole))
            block_error(on_whole, b.plan, whole_rms, whole_max);
        // Percentage of all drawn crossings that were found and matched, e.g. 40 of 42 gives 95.2.
        double share = 100.0 * matched / static_cast<double>(d.crossings.size());
        std::printf("| %s | %d x %d | %zu | %d (%.1f %%) | %d | %.3f | %.3f | %.3f | %.3f | %.2f | %.2f |\n",
                    b.name.c_str(), d.width, d.height, d.crossings.size(), matched, share, wrong, rms,
                    max, found_rms, whole_rms, whole_rms > 0 ? found_rms / whole_rms : 0, cpu);
        // Each row appears as soon as its sheet is done.
        std::fflush(stdout);
        // With 42 crossings, 40 found (95.2 %) passes the share target and 39 (92.9 %) does not.
        if (share < 95 || wrong > 0 || rms > 0.15 || max > 0.6)
            all_met = false;
    }
    // The temporary folder is removed through the shell, while a --keep folder is left in place.
    if (keep.empty()) {
        std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "gridfind_accuracy: %s left behind\n", folder.c_str());
    }
    std::printf("\ntargets %s: at least 95 %% found, none over 1 px, RMS at most 0.15 px, max at most 0.6 px\n",
                all_met ? "met" : "NOT met");
    // Status 1 if any sheet failed to run or missed a target.
    return all_met ? 0 : 1;
}
