/*
 * Draws synthetic map sheets with known answers for the gridfind tests, and encodes them as PNG,
 * JPEG or TIFF bytes. A frame carries a latitude and longitude through PROJ to plane metres,
 * scales them to pixels inside a margin, then turns and stretches the result. draw uses that one
 * mapping both to lay the graticule and to record each crossing's true pixel. Lines, lettering and
 * clutter are drawn as coverage masks, blurred, laid over the paper colour, darkened by uneven
 * light and speckled with noise. One generator seeded from the plan feeds every random choice in a
 * fixed order, so the same plan gives the same pixels.
 */
#include "sheet_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include <unistd.h>

#include <jpeglib.h>
#include <png.h>
#include <proj.h>
#include <tiffio.h>

namespace velorin::sheet {

namespace {

constexpr double pi = 3.14159265358979323846;

// The sheet's frame: PROJ's plane to pixels.
struct frame {
    // Owned by the frame and released in its destructor, projection before context.
    PJ_CONTEXT* context = nullptr;
    PJ* projection = nullptr;
    // West and north edges of the sheet's projected box, the origin of the unturned pixel axes,
    // with x growing east and y growing south.
    double e_min = 0, n_max = 0;
    double base_width = 0, base_height = 0;  // before turning
    double shift_x = 0, shift_y = 0;         // after turning
    int width = 0, height = 0;
    // Cosine and sine of the plan's rotation; these defaults leave points unturned until
    // make_frame sets them.
    double cosine = 1, sine = 0;
    // A copy of the plan, read for metres_per_pixel, margin and scale_y.
    plan s;

    ~frame()
    {
        if (projection)
            proj_destroy(projection);
        if (context)
            proj_context_destroy(context);
    }

    // PROJ takes longitude first, in radians, for a projection built from a +proj string; a failed
    // point comes back non-finite, which is what the return value reports.
    bool plane(double lat, double lon, double& e, double& n) const
    {
        PJ_COORD c = proj_coord(proj_torad(lon), proj_torad(lat), 0, 0);
        PJ_COORD out = proj_trans(projection, PJ_FWD, c);
        e = out.xy.x;
        n = out.xy.y;
        return std::isfinite(e) && std::isfinite(n);
    }

    // Before the turn: the plane scaled, north up, the collar around.
    void unturned(double e, double n, double& x, double& y) const
    {
        // With 6 m/px and a 60 px margin, a point 600 m east of e_min lands at x = 160, and the
        // northmost point at y = 60.
        x = (e - e_min) / s.metres_per_pixel + s.margin;
        y = (n_max - n) / s.metres_per_pixel + s.margin;
    }

    void turned(double ux, double uy, double& x, double& y) const
    {
        // Turns about the centre of the unturned box and stretches rows by scale_y after the turn.
        // With rotation 0 and scale_y 1, make_frame sets the shift to the centre, so a point comes
        // back where it went in.
        double cx = base_width / 2, cy = base_height / 2;
        double dx = ux - cx, dy = uy - cy;
        x = cosine * dx - sine * dy + shift_x;
        y = (sine * dx + cosine * dy) * s.scale_y + shift_y;
    }

    // Returns false only when PROJ fails, and then leaves x and y as they were.
    bool pixel(double lat, double lon, double& x, double& y) const
    {
        double e, n, ux, uy;
        if (!plane(lat, lon, e, n))
            return false;
        unturned(e, n, ux, uy);
        turned(ux, uy, x, y);
        return true;
    }
};

bool make_frame(const plan& s, frame& f, std::string& error)
{
    // The plan is copied first because turned reads scale_y from it while the box is measured
    // below.
    f.s = s;
    // If PROJ refuses the string, the context made here is still freed by the frame's destructor.
    f.context = proj_context_create();
    f.projection = proj_create(f.context, s.projection.c_str());
    if (!f.projection) {
        error = "PROJ refuses '" + s.projection + "'";
        return false;
    }
    double e_min = 1e300, e_max = -1e300, n_min = 1e300, n_max = -1e300;
    // Edges of equal latitude or longitude curve in most projections, so 201 points along each of
    // the four edges, not just the corners, find the projected extent.
    for (int i = 0; i <= 200; ++i) {
        double t = i / 200.0;
        double lat = s.lat0 + t * (s.lat1 - s.lat0), lon = s.lon0 + t * (s.lon1 - s.lon0);
        for (auto [a, o] : {std::pair{lat, s.lon0}, {lat, s.lon1}, {s.lat0, lon}, {s.lat1, lon}}) {
            double e, n;
            if (!f.plane(a, o, e, n)) {
                error = "PROJ cannot project the sheet";
                return false;
            }
            e_min = std::min(e_min, e);
            e_max = std::max(e_max, e);
            n_min = std::min(n_min, n);
            n_max = std::max(n_max, n);
        }
    }
    f.e_min = e_min;
    f.n_max = n_max;
    // Size of the unturned image: the extent in pixels plus the margin on both sides.
    f.base_width = (e_max - e_min) / s.metres_per_pixel + 2 * s.margin;
    f.base_height = (n_max - n_min) / s.metres_per_pixel + 2 * s.margin;
    double angle = s.rotation * pi / 180;
    f.cosine = std::cos(angle);
    f.sine = std::sin(angle);
    // The turned frame's box.
    double x_lo = 1e300, x_hi = -1e300, y_lo = 1e300, y_hi = -1e300;
    // shift_x and shift_y are still 0 here, so these are the turned corners before any shift;
    // moving the smallest x and y to 0 then puts the whole turned sheet in view.
    for (auto [ux, uy] : {std::pair{0.0, 0.0}, {f.base_width, 0.0}, {0.0, f.base_height},
                          {f.base_width, f.base_height}}) {
        double x = 0, y = 0;
        f.turned(ux, uy, x, y);
        x_lo = std::min(x_lo, x);
        x_hi = std::max(x_hi, x);
        y_lo = std::min(y_lo, y);
        y_hi = std::max(y_hi, y);
    }
    f.shift_x = -x_lo;
    f.shift_y = -y_lo;
    // Rounding up keeps the farthest turned corner inside the image.
    f.width = static_cast<int>(std::ceil(x_hi - x_lo));
    f.height = static_cast<int>(std::ceil(y_hi - y_lo));
    return true;
}

// Coverage masks, one byte a pixel, drawn with the largest coverage kept.
struct mask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> value;

    // Coverage starts at 0, no ink, and drawing only ever raises a byte, so overlapping strokes
    // never add up beyond the strongest one.
    mask(int w, int h) : width(w), height(h), value(static_cast<std::size_t>(w) * h, 0) {}

    // A segment of a line of the given width: a pixel whose centre lies at
    // distance d from the segment is covered by w/2 + 0.5 - d, in 0..1.
    void segment(double ax, double ay, double bx, double by, double line_width)
    {
        // A pixel at integer (x, y) is taken at its centre. The box is padded by half the width
        // plus one and clipped to the image, and clamping t to 0..1 gives round ends. With width
        // 1.7, a pixel 0.5 px away gets 0.85 + 0.5 - 0.5 = 0.85, level 217, and one 1.35 px or
        // more away gets nothing.
        double half = line_width / 2;
        int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - half - 1)));
        int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max(ax, bx) + half + 1)));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - half - 1)));
        int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max(ay, by) + half + 1)));
        double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // A zero-length segment measures from its single point.
                double t = length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                double d = std::hypot(x - (ax + t * dx), y - (ay + t * dy));
                double cover = std::clamp(half + 0.5 - d, 0.0, 1.0);
                auto level = static_cast<std::uint8_t>(std::lround(cover * 255));
                std::uint8_t& m = value[static_cast<std::size_t>(y) * width + x];
                m = std::max(m, level);
            }
    }

    void polyline(const std::vector<std::pair<double, double>>& points, double line_width)
    {
        // Fewer than two points draw nothing.
        for (std::size_t i = 1; i < points.size(); ++i)
            segment(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second,
                    line_width);
    }

    // Gaussian blur of standard deviation sigma, rows then columns.
    void blur(double sigma)
    {
        if (sigma <= 0)
            return;
        // Three standard deviations on each side: sigma 0.8 gives radius 3 and seven weights,
        // scaled to sum to 1 so a flat area keeps its level.
        int radius = static_cast<int>(std::ceil(3 * sigma));
        std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
        double sum = 0;
        for (int k = -radius; k <= radius; ++k)
            sum += kernel[static_cast<std::size_t>(k + radius)] = std::exp(-k * k / (2 * sigma * sigma));
        for (double& k : kernel)
            k /= sum;
        // The row pass keeps float results, so only the final column pass rounds to bytes.
        std::vector<float> work(value.size());
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = &value[static_cast<std::size_t>(y) * width];
            float* out = &work[static_cast<std::size_t>(y) * width];
            for (int x = 0; x < width; ++x) {
                double v = 0;
                for (int k = -radius; k <= radius; ++k) {
                    // Past the border the nearest edge pixel is repeated, so coverage at the image
                    // edge is not thinned out.
                    int xx = std::clamp(x + k, 0, width - 1);
                    v += kernel[static_cast<std::size_t>(k + radius)] * row[xx];
                }
                out[x] = static_cast<float>(v);
            }
        }
        // The column pass walks whole rows of work, adding each weighted row into one accumulator
        // per column.
        std::vector<double> acc(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0);
            for (int k = -radius; k <= radius; ++k) {
                int yy = std::clamp(y + k, 0, height - 1);
                const float* row = &work[static_cast<std::size_t>(yy) * width];
                double w = kernel[static_cast<std::size_t>(k + radius)];
                for (int x = 0; x < width; ++x)
                    acc[static_cast<std::size_t>(x)] += w * row[x];
            }
            std::uint8_t* out = &value[static_cast<std::size_t>(y) * width];
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<std::uint8_t>(
                    std::clamp(std::lround(acc[static_cast<std::size_t>(x)]), 0L, 255L));
        }
    }
};

// The line of latitude lat from lon_a to lon_b, or of longitude lon from
// lat_a to lat_b, as pixels no more than about 3 px apart, the ends exact.
std::vector<std::pair<double, double>> parallel(const frame& f, double lat, double lon_a,
                                                double lon_b, double px_per_degree)
{
    // At least one piece, and enough that none spans more than 3 px at the given scale: 0.02
    // degrees at 1000 px per degree is 20 px, so 7 pieces and 8 points.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(lon_b - lon_a) * px_per_degree / 3)));
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= pieces; ++i) {
        double x = 0, y = 0;
        f.pixel(lat, lon_a + (lon_b - lon_a) * i / pieces, x, y);
        points.push_back({x, y});
    }
    return points;
}

std::vector<std::pair<double, double>> meridian(const frame& f, double lon, double lat_a,
                                                double lat_b, double px_per_degree)
{
    int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(lat_b - lat_a) * px_per_degree / 3)));
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= pieces; ++i) {
        double x = 0, y = 0;
        f.pixel(lat_a + (lat_b - lat_a) * i / pieces, lon, x, y);
        points.push_back({x, y});
    }
    return points;
}

// A run of made-up letters: each a few strokes in a cell 9 x 13 px, the
// run centred on (cx, cy).
void lettering(mask& m, std::mt19937& random, double cx, double cy, int letters)
{
    // Stroke ends sit on a grid of 3 columns 3 px apart and 4 rows 4 px apart, 1.5 px in from the
    // cell's left edge. When both ends land on one grid point the stroke is pulled 4 px down, so
    // no stroke is a dot. Letters go into the given mask and take that mask's colour.
    constexpr double cell_w = 9, cell_h = 13, stroke = 1.7;
    double left = cx - letters * cell_w / 2, top = cy - cell_h / 2;
    std::uniform_int_distribution<int> strokes(2, 4), column(0, 2), row(0, 3);
    for (int i = 0; i < letters; ++i) {
        double x0 = left + i * cell_w + 1.5;
        int n = strokes(random);
        for (int k = 0; k < n; ++k) {
            double ax = x0 + column(random) * 3, ay = top + row(random) * 4 + 0.5;
            double bx = x0 + column(random) * 3, by = top + row(random) * 4 + 0.5;
            if (ax == bx && ay == by)
                by += 4;
            m.segment(ax, ay, bx, by, stroke);
        }
    }
}

// A smooth wandering curve across the sheet: a road, river or contour.
std::vector<std::pair<double, double>> wander(std::mt19937& random, int width, int height)
{
    // Starts anywhere in the image at a random heading; the turn rate decays by 0.9 and gains
    // small random nudges, so the path bends gently. Each step is 4 px, there are at most (width +
    // height) / 4 of them, and the path stops once it strays more than 50 px outside the image.
    std::uniform_real_distribution<double> unit(0, 1);
    double x = unit(random) * width, y = unit(random) * height;
    double heading = unit(random) * 2 * pi, turn = 0;
    std::vector<std::pair<double, double>> points{{x, y}};
    int steps = static_cast<int>((width + height) / 4);
    for (int i = 0; i < steps; ++i) {
        turn = 0.9 * turn + 0.02 * (unit(random) - 0.5);
        heading += turn;
        x += 4 * std::cos(heading);
        y += 4 * std::sin(heading);
        if (x < -50 || y < -50 || x > width + 50 || y > height + 50)
            break;
        points.push_back({x, y});
    }
    return points;
}

double gauss(std::mt19937& random)
{
    // Box-Muller: two uniforms give one standard normal value, and the lower bound 1e-12 keeps the
    // logarithm finite.
    std::uniform_real_distribution<double> unit(1e-12, 1);
    return std::sqrt(-2 * std::log(unit(random))) * std::cos(2 * pi * unit(random));
}

}  // namespace

// Builds a fresh frame from the plan, the same mapping draw uses, so a test can ask where any
// latitude and longitude is drawn.
bool pixel_of(const plan& s, double lat, double lon, double& x, double& y, std::string& error)
{
    frame f;
    if (!make_frame(s, f, error))
        return false;
    return f.pixel(lat, lon, x, y);
}

bool draw(const plan& s, drawing& out, std::string& error)
{
    frame f;
    if (!make_frame(s, f, error))
        return false;
    // Clears any earlier drawing so crossings are not appended to old ones.
    out = drawing{};
    out.width = f.width;
    out.height = f.height;
    // The counts are rounded because the division is inexact: 0.03 / 0.01 can come out just below
    // 3, and lround still gives 3 intervals, 4 lines.
    int rows = static_cast<int>(std::lround((s.lat1 - s.lat0) / s.step_lat));
    int cols = static_cast<int>(std::lround((s.lon1 - s.lon0) / s.step_lon));
    // Pixels per degree, roughly, for the spacing of the points of a line.
    double x00 = 0, y00 = 0, x01 = 0, y01 = 0, x10 = 0, y10 = 0;
    f.pixel(s.lat0, s.lon0, x00, y00);
    f.pixel(s.lat0, s.lon1, x01, y01);
    f.pixel(s.lat1, s.lon0, x10, y10);
    // Pixel length of the south and west edges per degree, raised by 1.2; used to space the points
    // of each line and, for crosses, to turn the arm length into degrees.
    double per_lon = std::hypot(x01 - x00, y01 - y00) / (s.lon1 - s.lon0) * 1.2;
    double per_lat = std::hypot(x10 - x00, y10 - y00) / (s.lat1 - s.lat0) * 1.2;

    // Every random draw below, from lettering through noise, comes from this one generator in a
    // fixed order, so adding a draw earlier changes all later pixels.
    std::mt19937 random(s.seed);
    // Neatline, graticule and lettering share one ink mask.
    mask lines(f.width, f.height);
    // The neatline.
    lines.polyline(parallel(f, s.lat0, s.lon0, s.lon1, per_lon), s.line_width);
    lines.polyline(parallel(f, s.lat1, s.lon0, s.lon1, per_lon), s.line_width);
    lines.polyline(meridian(f, s.lon0, s.lat0, s.lat1, per_lat), s.line_width);
    lines.polyline(meridian(f, s.lon1, s.lat0, s.lat1, per_lat), s.line_width);
    for (int i = 0; i <= rows; ++i) {
        double lat = s.lat0 + i * s.step_lat;
        for (int j = 0; j <= cols; ++j) {
            double lon = s.lon0 + j * s.step_lon;
            // Crossings are stored row by row from lat0 and lon0, at index i * (cols + 1) + j,
            // their true pixel taken from the same frame that draws the lines.
            truth t;
            t.lat = lat;
            t.lon = lon;
            f.pixel(lat, lon, t.x, t.y);
            out.crossings.push_back(t);
            if (s.kind == graticule_kind::crosses) {
                // per_lon and per_lat already carry the 1.2, so multiplying again cancels it: each
                // arm reaches about s.arm px from the crossing, cut off at the sheet's edges.
                double a_lon = s.arm / per_lon * 1.2, a_lat = s.arm / per_lat * 1.2;
                lines.polyline(parallel(f, lat, std::max(s.lon0, lon - a_lon),
                                        std::min(s.lon1, lon + a_lon), per_lon),
                               s.line_width);
                lines.polyline(meridian(f, lon, std::max(s.lat0, lat - a_lat),
                                        std::min(s.lat1, lat + a_lat), per_lat),
                               s.line_width);
            }
        }
        // Full parallels are drawn once per row here, and full meridians after the loop.
        if (s.kind == graticule_kind::full_lines)
            lines.polyline(parallel(f, lat, s.lon0, s.lon1, per_lon), s.line_width);
    }
    if (s.kind == graticule_kind::full_lines)
        for (int j = 0; j <= cols; ++j)
            lines.polyline(meridian(f, s.lon0 + j * s.step_lon, s.lat0, s.lat1, per_lat),
                           s.line_width);
    // Lettering: degree labels in the collar, runs inside the sheet, one
    // on a crossing.
    if (s.collar_labels) {
        for (const truth& t : out.crossings) {
            // Edge crossings are matched within 1e-9 because lat0 + i * step may miss lat1 by
            // rounding; a corner gets two labels, 24 px below or above and 40 px beside.
            bool south = std::fabs(t.lat - s.lat0) < 1e-9, north = std::fabs(t.lat - s.lat1) < 1e-9;
            bool west = std::fabs(t.lon - s.lon0) < 1e-9, east = std::fabs(t.lon - s.lon1) < 1e-9;
            if (south)
                lettering(lines, random, t.x, t.y + 24, 5);
            if (north)
                lettering(lines, random, t.x, t.y - 24, 5);
            if (west)
                lettering(lines, random, t.x - 40, t.y, 5);
            if (east)
                lettering(lines, random, t.x + 40, t.y, 5);
        }
    }
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < s.labels; ++k) {
        double lat = s.lat0 + unit(random) * (s.lat1 - s.lat0);
        double lon = s.lon0 + unit(random) * (s.lon1 - s.lon0);
        double x = 0, y = 0;
        f.pixel(lat, lon, x, y);
        // Each run has 4 to 9 letters, since unit stays below 1.
        lettering(lines, random, x, y, 4 + static_cast<int>(unit(random) * 6));
    }
    if (s.letter_over_crossing && !out.crossings.empty()) {
        // The middle crossing in row-major order: for 3 intervals each way, (3 / 2) * 4 + 3 / 2 =
        // 5. Its lettering is set 3 px right and 2 px down, and covered marks it in the truth
        // list.
        truth& t = out.crossings[static_cast<std::size_t>((rows / 2) * (cols + 1) + cols / 2)];
        lettering(lines, random, t.x + 3, t.y + 2, 6);
        t.covered = true;
    }
    // Blurring after all the lettering softens the labels along with the lines.
    lines.blur(s.blur);

    // Clutter in three colours, drawn over the graticule.
    struct layer {
        rgb colour;
        double width;
    };
    // Curve k goes to layer k % 3, each layer with its own colour and stroke width, 3.2 px the
    // widest.
    const layer kinds[3] = {{{205, 90, 40}, 3.2}, {{60, 110, 215}, 2.0}, {{160, 110, 60}, 1.1}};
    std::vector<mask> clutter;
    // Masks exist only when there is clutter, so with none the compositing loop lays no clutter
    // layers.
    if (s.clutter > 0)
        for (int k = 0; k < 3; ++k)
            clutter.emplace_back(f.width, f.height);
    for (int k = 0; k < s.clutter; ++k)
        clutter[static_cast<std::size_t>(k % 3)].polyline(wander(random, f.width, f.height),
                                                           kinds[k % 3].width);
    for (mask& m : clutter)
        m.blur(s.blur);

    out.rgb.assign(static_cast<std::size_t>(f.width) * f.height * 3, 0);
    double cx = f.width / 2.0, cy = f.height / 2.0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * f.width + x;
            double c[3] = {s.paper.r, s.paper.g, s.paper.b};
            // Alpha blending with the mask level as opacity: level 255 replaces the colour, 0
            // leaves it.
            auto over = [&](const rgb& colour, std::uint8_t level) {
                double a = level / 255.0;
                c[0] = c[0] * (1 - a) + colour.r * a;
                c[1] = c[1] * (1 - a) + colour.g * a;
                c[2] = c[2] * (1 - a) + colour.b * a;
            };
            over(s.ink, lines.value[i]);
            for (std::size_t k = 0; k < clutter.size(); ++k)
                over(kinds[k].colour, clutter[k].value[i]);
            double r2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (cx * cx + cy * cy);
            // r2 is 0 at the centre and 1 at the corners, so light falls by up to uneven times 0.6
            // toward the corners and uneven times 0.4 from left to right; with uneven 0.2 the
            // centre pixel gets 1 - 0.2 * 0.2 = 0.96.
            double light = 1 - s.uneven * (0.6 * r2 + 0.4 * x / f.width);
            for (int k = 0; k < 3; ++k) {
                // Noise is drawn for each channel after the lighting, then rounded and clamped to
                // a byte.
                double v = c[k] * light + (s.noise > 0 ? s.noise * gauss(random) : 0);
                out.rgb[3 * i + static_cast<std::size_t>(k)] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    return true;
}

std::string png_bytes(const drawing& d)
{
    // libpng's simplified API: the first call only measures the buffer for packed RGB rows, the
    // second fills it; an empty string means the write failed.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(d.width);
    image.height = static_cast<png_uint_32>(d.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_get_memory_size(image, size, 0, d.rgb.data(), 0, nullptr);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, d.rgb.data(), 0, nullptr))
        return "";
    bytes.resize(size);
    return bytes;
}

std::string jpeg_bytes(const drawing& d, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    // jpeg_mem_dest has libjpeg allocate the output buffer itself; it is copied into the string
    // and released with free after the compressor is destroyed.
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(d.width);
    info.image_height = static_cast<JDIMENSION>(d.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Rows are fed one at a time straight from the RGB buffer.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&d.rgb[static_cast<std::size_t>(info.next_scanline) *
                                                   d.width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

std::string tiff_bytes(const drawing& d, tiff_layout layout)
{
    // libtiff writes to a path here, so the image goes to a fresh temporary file that is read back
    // into the string and removed.
    char path[] = "/tmp/gridfind-sheet-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return "";
    close(fd);
    TIFF* tiff = TIFFOpen(path, "w");
    if (!tiff)
        return "";
    auto w = static_cast<std::uint32_t>(d.width), h = static_cast<std::uint32_t>(d.height);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // grey16_lzw is one 16-bit grey channel, palette_deflate one 8-bit index into a grey colour
    // map, and every other layout RGB, tiles_deflate in 64 px tiles.
    bool grey16 = layout == tiff_layout::grey16_lzw, palette = layout == tiff_layout::palette_deflate;
    bool tiles = layout == tiff_layout::tiles_deflate;
    int channels = grey16 || palette ? 1 : 3;
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, grey16 ? 16 : 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 grey16 ? PHOTOMETRIC_MINISBLACK : palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
    // strips_none is uncompressed, strips_lzw and grey16_lzw use LZW, and every other layout uses
    // deflate.
    int compression = layout == tiff_layout::strips_none ? COMPRESSION_NONE
                      : layout == tiff_layout::strips_lzw || grey16 ? COMPRESSION_LZW
                                                                     : COMPRESSION_ADOBE_DEFLATE;
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    std::vector<std::uint16_t> map(256);
    if (palette) {
        // Grey levels: index i is the colour (i, i, i).
        for (int i = 0; i < 256; ++i)
            map[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i * 257);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // A pixel's samples: grey layouts take the smallest channel.
    auto row_of = [&](std::uint32_t y, std::vector<unsigned char>& row) {
        std::size_t bytes_per = grey16 ? 2 : 1;
        row.assign(static_cast<std::size_t>(w) * channels * bytes_per, 0);
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &d.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            if (channels == 3) {
                std::memcpy(&row[x * 3], p, 3);
            } else {
                // The darkest channel is kept, so coloured ink stays dark in grey.
                std::uint8_t v = std::min(p[0], std::min(p[1], p[2]));
                if (grey16) {
                    std::uint16_t v16 = static_cast<std::uint16_t>(v * 257);
                    std::memcpy(&row[x * 2], &v16, 2);
                } else {
                    row[x] = v;
                }
            }
        }
    };
    std::vector<unsigned char> row;
    if (tiles) {
        constexpr std::uint32_t tile = 64;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
        std::vector<unsigned char> buffer(tile * tile * 3);
        for (std::uint32_t ty = 0; ty < h; ty += tile)
            for (std::uint32_t tx = 0; tx < w; tx += tile) {
                // Parts of an edge tile past the image are filled white.
                std::fill(buffer.begin(), buffer.end(), 255);
                for (std::uint32_t y = ty; y < std::min(h, ty + tile); ++y) {
                    row_of(y, row);
                    for (std::uint32_t x = tx; x < std::min(w, tx + tile); ++x)
                        std::memcpy(&buffer[((y - ty) * tile + (x - tx)) * 3], &row[x * 3], 3);
                }
                TIFFWriteTile(tiff, buffer.data(), tx, ty, 0, 0);
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        for (std::uint32_t y = 0; y < h; ++y) {
            row_of(y, row);
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
    }
    TIFFClose(tiff);
    // If the file cannot be reopened the result is empty; the temporary file is removed either
    // way.
    std::FILE* file = std::fopen(path, "rb");
    std::string bytes;
    if (file) {
        char chunk[1 << 16];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, n);
        std::fclose(file);
    }
    std::remove(path);
    return bytes;
}

}  // namespace velorin::sheet
