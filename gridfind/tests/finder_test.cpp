// The finder on sheets drawn with PROJ, whose crossings are known exactly:
// how many it finds inside the neatline and how far from the truth, the
// hard cases (T-junctions on the neatline, a crossing under lettering,
// crossings off the image), the start from a rough block, and the
// requests it refuses; and crossings measured one by one on small scans
// with lettering or a road beside their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "calibration_fit.h"
#include "finder.h"
#include "image_read.h"
#include "sheet_drawing.h"

namespace velorin {

namespace {

struct drawn {
    sheet::drawing drawing;
    imageio::ink_image image;
    int rows = 0, cols = 0;  // intervals between the neatline's crossings

    const sheet::truth& at(int r, int c) const
    {
        return drawing.crossings[static_cast<std::size_t>(r * (cols + 1) + c)];
    }
};

// Draws the sheet and reads it back through the image reader, as PNG or as
// JPEG of the given quality.
drawn draw(const sheet::plan& s, int jpeg_quality = 0)
{
    drawn d;
    std::string error;
    EXPECT_TRUE(sheet::draw(s, d.drawing, error)) << error;
    std::string bytes = jpeg_quality ? sheet::jpeg_bytes(d.drawing, jpeg_quality)
                                     : sheet::png_bytes(d.drawing);
    EXPECT_TRUE(imageio::decode_image(bytes, "sheet", d.image, error)) << error;
    d.rows = static_cast<int>(std::lround((s.lat1 - s.lat0) / s.step_lat));
    d.cols = static_cast<int>(std::lround((s.lon1 - s.lon0) / s.step_lon));
    return d;
}

gridfind::image_view view(const drawn& d)
{
    return {d.image.width, d.image.height, d.image.ink.data()};
}

// Three crossings near the middle, read as whole pixels and clicked up to
// two pixels off.
gridfind::find_request start_near_middle(const drawn& d, const sheet::plan& s)
{
    gridfind::find_request request;
    request.step = {s.step_lat, s.step_lon};
    const int picks[3][2] = {{d.rows / 2 - 1, d.cols / 2 - 1},
                             {d.rows / 2 - 1, d.cols / 2 + 1},
                             {d.rows / 2 + 1, d.cols / 2}};
    const int offsets[3][2] = {{2, -1}, {-2, 2}, {1, 2}};
    for (int k = 0; k < 3; ++k) {
        const sheet::truth& t = d.at(picks[k][0], picks[k][1]);
        request.starts.push_back({{std::lround(t.lat / s.step_lat), std::lround(t.lon / s.step_lon)},
                                  std::floor(t.x + 0.5) + offsets[k][0],
                                  std::floor(t.y + 0.5) + offsets[k][1]});
    }
    return request;
}

struct score {
    int truth = 0;          // crossings on or inside the neatline
    int found = 0;          // of them found
    int outside_found = 0;  // crossings reported found outside the neatline
    int over_1px = 0;
    double rms = 0, max = 0;
    double rms_of_error_by_sigma = 0;  // the error in units of the uncertainty reported
    std::map<std::pair<long, long>, double> error;  // by node
    std::map<std::pair<long, long>, const gridfind::crossing*> by_node;
};

score compare(const drawn& d, const sheet::plan& s, const gridfind::find_result& result)
{
    score sc;
    std::map<std::pair<long, long>, const sheet::truth*> truth;
    for (const sheet::truth& t : d.drawing.crossings)
        truth[{std::lround(t.lat / s.step_lat), std::lround(t.lon / s.step_lon)}] = &t;
    sc.truth = static_cast<int>(truth.size());
    double sum = 0, sum_z = 0;
    for (const gridfind::crossing& c : result.crossings) {
        std::pair<long, long> key{c.at.row, c.at.col};
        sc.by_node[key] = &c;
        if (!c.found)
            continue;
        auto it = truth.find(key);
        if (it == truth.end()) {
            ++sc.outside_found;
            continue;
        }
        double e = std::hypot(c.x - it->second->x, c.y - it->second->y);
        sc.error[key] = e;
        ++sc.found;
        sum += e * e;
        sum_z += (e / c.sigma) * (e / c.sigma);
        sc.max = std::max(sc.max, e);
        if (e > 1)
            ++sc.over_1px;
    }
    sc.rms = sc.found ? std::sqrt(sum / sc.found) : 0;
    sc.rms_of_error_by_sigma = sc.found ? std::sqrt(sum_z / sc.found) : 0;
    return sc;
}

sheet::plan utm_lines()
{
    sheet::plan s;
    s.projection = "+proj=utm +zone=32 +ellps=WGS84";
    s.lat0 = 48.0; s.lat1 = 48.06; s.lon0 = 9.0; s.lon1 = 9.09;
    s.step_lat = 0.01; s.step_lon = 0.015;
    s.metres_per_pixel = 6;
    s.margin = 90;
    s.rotation = 0.5;
    s.blur = 0.8; s.noise = 3; s.clutter = 6; s.labels = 4;
    s.seed = 3;
    return s;
}

sheet::plan lcc_crosses()
{
    sheet::plan s;
    s.projection = "+proj=lcc +lat_1=47.5 +lat_2=48.5 +lat_0=48 +lon_0=9 +ellps=WGS84";
    s.lat0 = 47.25; s.lat1 = 48.5; s.lon0 = 8; s.lon1 = 9.75;
    s.step_lat = 0.25; s.step_lon = 0.25;
    s.metres_per_pixel = 120;
    s.kind = sheet::graticule_kind::crosses;
    s.arm = 24;
    s.ink = {120, 60, 30};
    s.rotation = -1.5; s.scale_y = 1.003; s.blur = 1.0; s.noise = 4; s.clutter = 6; s.labels = 4;
    s.seed = 4;
    return s;
}

sheet::plan lcc_large_coloured()
{
    sheet::plan s;
    s.projection = "+proj=lcc +lat_1=43 +lat_2=47 +lat_0=45 +lon_0=6 +ellps=WGS84";
    s.lat0 = 42; s.lat1 = 48; s.lon0 = 0; s.lon1 = 12;
    s.step_lat = 1; s.step_lon = 1;
    s.metres_per_pixel = 700;
    s.ink = {40, 80, 200};
    s.rotation = 1.0; s.blur = 1.2; s.noise = 4; s.uneven = 0.3; s.clutter = 5; s.labels = 3;
    s.seed = 5;
    return s;
}

// On every sheet: at least 90 % of the crossings on or inside the neatline
// found (95 % of the crosses, the short ticks on the neatline beside the
// degree labels included), none more than 1 px off (a wrong crossing is
// worse than a missing one), RMS at most 0.2 px, the uncertainty reported
// about the error, and at least three in four of the crossings on the
// neatline (the T-junctions and corners). The targets of the README's
// table (95 %, 0.15 px RMS, 0.6 px at most) are measured on the larger
// sheets of bench/gridfind-bench.
TEST(Finder, FindsTheCrossingsOfDrawnSheets)
{
    struct case_ {
        const char* name;
        sheet::plan plan;
        int jpeg_quality;
        double share;  // of the crossings found, at least
    };
    const case_ cases[] = {
        {"UTM, full lines, black, PNG", utm_lines(), 0, 0.9},
        {"LCC, crosses with ticks, brown, JPEG 80", lcc_crosses(), 80, 0.95},
        {"LCC 6 x 12 degrees, blue lines, JPEG 70", lcc_large_coloured(), 70, 0.9},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        drawn d = draw(c.plan, c.jpeg_quality);
        gridfind::find_request request = start_near_middle(d, c.plan);
        gridfind::find_result result;
        std::string error;
        ASSERT_TRUE(gridfind::find_crossings(view(d), request, result, error)) << error;
        score sc = compare(d, c.plan, result);
        std::string missed;
        for (const gridfind::crossing& m : result.crossings)
            if (!m.found && m.reason != gridfind::miss_reason::outside_image)
                missed += "\n  " + std::to_string(m.lat) + " " + std::to_string(m.lon) + ": " +
                          gridfind::reason_text(m.reason) + " (" + m.detail + ")";
        EXPECT_GE(sc.found, c.share * sc.truth) << sc.found << " of " << sc.truth << missed;
        EXPECT_EQ(0, sc.outside_found);
        EXPECT_EQ(0, sc.over_1px);
        EXPECT_LE(sc.rms, 0.2);
        // The uncertainty reported is about the error: a position's
        // standard deviation, so the error over it is about 1 (RMS).
        EXPECT_LE(sc.rms_of_error_by_sigma, 2.0);
        int neatline = 0, neatline_found = 0;
        for (int r = 0; r <= d.rows; ++r)
            for (int k = 0; k <= d.cols; ++k)
                if (r == 0 || k == 0 || r == d.rows || k == d.cols) {
                    const sheet::truth& t = d.at(r, k);
                    ++neatline;
                    neatline_found += sc.error.count({std::lround(t.lat / c.plan.step_lat),
                                                      std::lround(t.lon / c.plan.step_lon)});
                }
        EXPECT_GE(neatline_found, 0.75 * neatline) << "crossings on the neatline found";
        EXPECT_EQ(result.found, sc.found + sc.outside_found);
    }
}

TEST(Finder, CrossingUnderLetteringIsExactOrLeftOut)
{
    sheet::plan s = utm_lines();
    s.letter_over_crossing = true;
    s.clutter = 0;
    drawn d = draw(s);
    const sheet::truth& covered = d.at(d.rows / 2, d.cols / 2);
    ASSERT_TRUE(covered.covered);
    gridfind::find_request request = start_near_middle(d, s);
    gridfind::find_result result;
    std::string error;
    ASSERT_TRUE(gridfind::find_crossings(view(d), request, result, error)) << error;
    score sc = compare(d, s, result);
    std::pair<long, long> key{std::lround(covered.lat / s.step_lat), std::lround(covered.lon / s.step_lon)};
    ASSERT_TRUE(sc.by_node.count(key)) << "the covered crossing is listed";
    if (sc.by_node[key]->found) {
        EXPECT_LE(sc.error[key], 0.6);
    }
    EXPECT_EQ(0, sc.over_1px);
    EXPECT_GE(sc.found, sc.truth - 1);
}

TEST(Finder, CrossingsOffTheImageAreNamedAndNotPlaced)
{
    // The collar cut away: the neatline runs 40 px outside the image, so
    // its crossings are off the image.
    sheet::plan s = utm_lines();
    s.margin = -40;
    s.collar_labels = false;
    drawn d = draw(s);
    gridfind::find_request request = start_near_middle(d, s);
    gridfind::find_result result;
    std::string error;
    ASSERT_TRUE(gridfind::find_crossings(view(d), request, result, error)) << error;
    score sc = compare(d, s, result);
    int inner = (d.rows - 1) * (d.cols - 1);
    EXPECT_GE(sc.found, inner - 1);
    EXPECT_EQ(0, sc.over_1px);
    EXPECT_EQ(0, sc.outside_found);
    // The neatline's crossings beside the inner ones are looked for and
    // named off the image; its corners, beside none, are not looked for.
    int off = 0;
    for (const gridfind::crossing& c : result.crossings) {
        bool on_neatline = c.at.row * s.step_lat < s.lat0 + 1e-9 || c.at.row * s.step_lat > s.lat1 - 1e-9 ||
                           c.at.col * s.step_lon < s.lon0 + 1e-9 || c.at.col * s.step_lon > s.lon1 - 1e-9;
        EXPECT_FALSE(on_neatline && c.found);
        if (!c.found && c.reason == gridfind::miss_reason::outside_image)
            ++off;
    }
    EXPECT_GE(off, 2 * (d.rows - 1) + 2 * (d.cols - 1) - 4) << "the neatline's crossings, off the image";
}

TEST(Finder, StartsFromARoughBlock)
{
    sheet::plan s = lcc_crosses();
    drawn d = draw(s, 80);
    // lsqcal's affine block from the four corners read as whole pixels:
    // off by several pixels inside the sheet.
    std::vector<point_reading> corners;
    for (auto [r, c] : {std::pair{0, 0}, {0, d.cols}, {d.rows, 0}, {d.rows, d.cols}}) {
        const sheet::truth& t = d.at(r, c);
        corners.push_back({t.lat, t.lon, std::floor(t.x + 0.5), std::floor(t.y + 0.5), 0});
    }
    calibration_fit fit;
    fit_settings settings;
    settings.model = model_request::affine;
    std::string error;
    ASSERT_TRUE(fit_calibration(corners, std::vector<bool>(4, true), settings, fit, error)) << error;
    gridfind::find_request request;
    request.step = {s.step_lat, s.step_lon};
    request.use_block = true;
    request.block = fit.block;
    gridfind::find_result result;
    ASSERT_TRUE(gridfind::find_crossings(view(d), request, result, error)) << error;
    score sc = compare(d, s, result);
    EXPECT_GE(sc.found, 0.85 * sc.truth);
    EXPECT_EQ(0, sc.over_1px);
    EXPECT_LE(sc.rms, 0.2);
}

TEST(Finder, RefusesRequestsThatCannotStart)
{
    std::vector<std::uint8_t> paper(400 * 300, 0);
    gridfind::image_view image{400, 300, paper.data()};
    struct case_ {
        const char* name;
        gridfind::find_request request;
        std::string message;
    };
    gridfind::find_request two;
    two.step = {0.25, 0.25};
    two.starts = {{{190, 36}, 100, 200}, {{190, 37}, 200, 200}};
    gridfind::find_request in_line = two;
    in_line.starts.push_back({{190, 38}, 300, 200});
    gridfind::find_request dense = two;
    dense.starts.push_back({{191, 36}, 100, 190});  // rows 10 px apart
    gridfind::find_request zero_step = two;
    zero_step.step = {0, 0.25};
    gridfind::find_request elsewhere;
    elsewhere.step = {0.25, 0.25};
    elsewhere.use_block = true;
    // A block whose two directions disagree: the image's centre (200, 150)
    // is at lon 8.9 + 0.2 = 9.1, lat 49.1 - 0.15 = 48.95, but C_X puts
    // longitude 9.1 at X = 100000 + 9100, far right of the image.
    elsewhere.block.terms = 3;
    const double cx[3] = {100000, 1000, 0}, cy[3] = {49100, -1000, 0};
    const double clon[3] = {8.9, 0.001, 0}, clat[3] = {49.1, -0.001, 0};
    for (int i = 0; i < 3; ++i) {
        elsewhere.block.c_x[i] = cx[i];
        elsewhere.block.c_y[i] = cy[i];
        elsewhere.block.c_long[i] = clon[i];
        elsewhere.block.c_lat[i] = clat[i];
    }
    const case_ cases[] = {
        {"two starts", two, "at least three start crossings are needed, 2 given"},
        {"three on one parallel", in_line,
         "the start crossings lie on one line of the graticule; give three not on one line"},
        {"crossings 10 px apart", dense,
         "neighbouring crossings of this step lie 10.0 px apart; at least 24 px are needed"},
        {"step 0", zero_step,
         "the step must be above 0 and at most 90 degrees of latitude, 180 of longitude"},
        {"block off the image", elsewhere, "the block places no crossing of the step on the image"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        gridfind::find_result result;
        std::string error;
        EXPECT_FALSE(gridfind::find_crossings(image, c.request, result, error));
        EXPECT_EQ(c.message, error);
    }
}

TEST(Finder, BlankPaperGivesNoCrossingAndSaysWhy)
{
    std::vector<std::uint8_t> paper(400 * 300, 10);
    gridfind::image_view image{400, 300, paper.data()};
    gridfind::find_request request;
    request.step = {0.25, 0.25};
    request.starts = {{{190, 36}, 100, 200}, {{190, 37}, 200, 200}, {{191, 36}, 100, 100}};
    gridfind::find_result result;
    std::string error;
    ASSERT_TRUE(gridfind::find_crossings(image, request, result, error)) << error;
    EXPECT_EQ(0, result.found);
    ASSERT_EQ(3u, result.crossings.size());
    for (const gridfind::crossing& c : result.crossings)
        EXPECT_EQ(gridfind::miss_reason::no_line, c.reason);
}

// A small scan drawn stroke by stroke, for the crossings whose trouble is
// one piece of ink in one place: lines of a given width and ink (a pixel
// whose centre lies at distance d from the stroke takes w/2 + 0.5 - d of
// it, the inkier stroke kept), then blurred and given noise as a scan.
struct strokes {
    int width = 200, height = 200;
    std::vector<double> ink = std::vector<double>(200 * 200, 0.0);

    void line(double ax, double ay, double bx, double by, double line_width, double level)
    {
        double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0);
                double d = std::hypot(x - (ax + t * dx), y - (ay + t * dy));
                double cover = std::clamp(line_width / 2 + 0.5 - d, 0.0, 1.0);
                double& v = ink[static_cast<std::size_t>(y * width + x)];
                v = std::max(v, cover * level);
            }
    }

    std::vector<std::uint8_t> scan(unsigned seed) const
    {
        // Gaussian blur of 1 px, rows then columns, and noise of 3 levels.
        const double kernel[7] = {0.0044, 0.054, 0.242, 0.399, 0.242, 0.054, 0.0044};
        std::vector<double> rows(ink.size()), out(ink.size());
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<double>& from = pass == 0 ? ink : rows;
            std::vector<double>& to = pass == 0 ? rows : out;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    double v = 0;
                    for (int k = -3; k <= 3; ++k) {
                        int xx = pass == 0 ? std::clamp(x + k, 0, width - 1) : x;
                        int yy = pass == 0 ? y : std::clamp(y + k, 0, height - 1);
                        v += kernel[k + 3] * from[static_cast<std::size_t>(yy * width + xx)];
                    }
                    to[static_cast<std::size_t>(y * width + x)] = v;
                }
        }
        std::mt19937 random(seed);
        std::normal_distribution<double> noise(0, 3);
        std::vector<std::uint8_t> bytes(ink.size());
        for (std::size_t i = 0; i < ink.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(
                std::clamp(std::lround(10 + out[i] + noise(random)), 0L, 255L));
        return bytes;
    }
};

// The graticule's ink (a brown line, 1.6 px) and a road's (3.2 px).
constexpr double line_ink = 180, road_ink = 136;

// Crossings at (100, 100) with something beside their lines: found within
// 0.15 px of it, and the uncertainty reported not far below the error.
// Measured as the finder measures a crossing whose neighbours are found:
// the prediction a pixel or so off, the directions from the neighbours.
TEST(Finder, CrossingsBesideLetteringAndRoads)
{
    struct case_ {
        const char* name;
        strokes sheet;
    };
    std::vector<case_> cases;
    {
        // A tick below the neatline; above it, beyond the neatline, the
        // degree label, one stroke 3.5 px beside the tick's line.
        case_ c{"tick beside the collar's label", {}};
        c.sheet.line(0, 100, 199, 100, 1.6, line_ink);
        c.sheet.line(100, 100, 100, 124, 1.6, line_ink);
        c.sheet.line(103.5, 70, 103.5, 82, 1.7, line_ink);
        c.sheet.line(97, 74, 97, 82, 1.7, line_ink);
        c.sheet.line(91, 74, 97, 74, 1.7, line_ink);
        c.sheet.line(109, 70, 112, 82, 1.7, line_ink);
        cases.push_back(c);
    }
    {
        // A small cross; a road runs along its west arm, 6 px beside it,
        // and turns away across its south arm.
        case_ c{"road along an arm", {}};
        c.sheet.line(76, 100, 124, 100, 1.6, line_ink);
        c.sheet.line(100, 76, 100, 124, 1.6, line_ink);
        c.sheet.line(20, 94, 90, 94, 3.2, road_ink);
        c.sheet.line(90, 94, 130, 140, 3.2, road_ink);
        cases.push_back(c);
    }
    {
        // A small cross; a road crosses its west and south arms at a
        // shallow angle.
        case_ c{"road across two arms", {}};
        c.sheet.line(76, 100, 124, 100, 1.6, line_ink);
        c.sheet.line(100, 76, 100, 124, 1.6, line_ink);
        c.sheet.line(20, 74, 130, 118, 3.2, road_ink);
        cases.push_back(c);
    }
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = c.sheet.scan(7);
        gridfind::image_view image{c.sheet.width, c.sheet.height, bytes.data()};
        gridfind::measure_settings settings;
        settings.search = 7;
        settings.arm = 80;
        settings.trusted = 1.5;
        gridfind::crossing found;
        bool ok = gridfind::measure_crossing(image, 101.2, 99.1, 1, 0.004, -0.003, 1, settings, found);
        EXPECT_TRUE(ok) << gridfind::reason_text(found.reason) << ": " << found.detail;
        if (!ok)
            continue;
        double error = std::hypot(found.x - 100, found.y - 100);
        EXPECT_LE(error, 0.15) << found.x << " " << found.y;
        EXPECT_LE(error, 3 * found.sigma) << "sigma " << found.sigma;
    }
}

}  // namespace

}  // namespace velorin
