#include "svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pixel.h"
#include "xml_text.h"

namespace velorin {

namespace {

// Look of the overlay. Sizes that grow with the map are fractions of its
// shorter side, with a floor so that small maps stay legible.
constexpr double line_width_fraction = 1.0 / 800;  // of the shorter side
constexpr double line_width_least = 1.0;           // pixels
constexpr double font_fraction = 1.0 / 50;
constexpr double font_least = 12.0;                // pixels
constexpr const char* line_colour = "#d00000";
constexpr double line_opacity = 0.8;
constexpr const char* label_colour = "#900000";
constexpr double shade_opacity = 0.35;
// Fill of each round-trip class; class 0 is not shaded.
constexpr const char* class_colours[round_trip_classes] = {
    "none", "#ffff00", "#ffc000", "#ff8000", "#ff4000", "#d00000", "#800080"};
constexpr const char* class_names[round_trip_classes] = {
    "below 0.5 px", "0.5 to 1 px", "1 to 2 px", "2 to 5 px",
    "5 to 10 px", "10 to 20 px", "20 px or more"};
constexpr double border_tolerance = 1e-6;  // pixels: a point this near an edge is on it

// The margin, in fonts: room beside the image for a label such as
// 179°59'59"W (11 characters of about 0.55 font), and above and below it for
// one line of text.
constexpr double side_margin_fonts = 6.5;
constexpr double end_margin_fonts = 1.6;
constexpr double label_gap_fonts = 0.3;    // between the image edge and a label
constexpr double label_char_fonts = 0.5;   // width of a label character, on average
// The legend: its text size in fonts, and its box in legend text sizes.
constexpr double legend_text_fonts = 0.8;
constexpr double legend_width_sizes = 20;
constexpr double legend_row_sizes = 1.4;
constexpr double legend_rows = round_trip_classes + 2.5;  // title, classes, largest

// The layer names, in the order of the bits.
constexpr const char* layer_ids[] = {"graticule", "labels", "round-trip", "legend"};

struct sizes {
    double font;        // label text height, pixels
    double line_width;  // pixels
};

sizes picture_sizes(const overlay_picture& picture)
{
    double shorter = std::min(picture.width, picture.height);
    return {std::max(font_least, shorter * font_fraction),
            std::max(line_width_least, shorter * line_width_fraction)};
}

bool draws(const overlay_picture& picture, unsigned layer)
{
    if ((picture.layers & layer) == 0)
        return false;
    return picture.has_round_trip || (layer != layer_round_trip && layer != layer_legend);
}

double legend_width(double font) { return font * legend_text_fonts * legend_width_sizes; }
double legend_height(double font)
{
    return font * legend_text_fonts * legend_row_sizes * legend_rows;
}

// Appends a number with two decimals, without "-0.00".
void put_number(std::string& out, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    if (std::string(text) == "-0.00")
        out += "0.00";
    else
        out += text;
}

// A number with at most two decimals, for sizes in the markup: 1.5 -> "1.5".
std::string short_number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    if (s == "-0")
        s = "0";
    return s;
}

// Appends name="value" with the value as put_number writes it.
void put_attribute(std::string& out, const char* name, double value)
{
    out += ' ';
    out += name;
    out += "=\"";
    put_number(out, value);
    out += '"';
}

void put_rect(std::string& out, double x, double y, double w, double h, const std::string& rest)
{
    out += "<rect";
    put_attribute(out, "x", x);
    put_attribute(out, "y", y);
    put_attribute(out, "width", w);
    put_attribute(out, "height", h);
    out += ' ' + rest + "/>\n";
}

void put_text(std::string& out, double x, double y, const char* anchor, const std::string& text)
{
    out += "<text";
    put_attribute(out, "x", x);
    put_attribute(out, "y", y);
    if (anchor) {
        out += " text-anchor=\"";
        out += anchor;
        out += '"';
    }
    out += ">" + text + "</text>\n";
}

// The cells of one class in a row are merged into one rectangle.
void put_round_trip(std::string& out, const round_trip_grid& grid)
{
    out += "<g id=\"round-trip\" fill-opacity=\"" + short_number(shade_opacity) + "\">\n";
    for (int row = 0; row < grid.rows; ++row) {
        const double* d = &grid.distance[static_cast<std::size_t>(row) * grid.columns];
        int column = 0;
        while (column < grid.columns) {
            int k = round_trip_class(d[column]);
            int end = column + 1;
            while (end < grid.columns && round_trip_class(d[end]) == k)
                ++end;
            if (k != 0)
                put_rect(out, column * grid.cell_width, row * grid.cell_height,
                         (end - column) * grid.cell_width, grid.cell_height,
                         std::string("fill=\"") + class_colours[k] + "\"");
            column = end;
        }
    }
    out += "</g>\n";
}

// The legend's box stands at (left, top), in the margin right of the image.
void put_legend(std::string& out, const round_trip_grid& grid, double left, double top,
                double font)
{
    double size = font * legend_text_fonts;  // legend text, pixels
    double row_height = size * legend_row_sizes;
    out += "<g id=\"legend\" font-family=\"sans-serif\" font-size=\"" + short_number(size) +
           "\">\n";
    put_rect(out, left, top, legend_width(font), legend_height(font),
             "fill=\"white\" fill-opacity=\"0.85\" stroke=\"#404040\"");
    double x = left + size * 0.6, y = top + row_height;
    put_text(out, x, y, nullptr, "Round trip pixel \u2192 position \u2192 pixel");
    for (int k = 0; k < round_trip_classes; ++k) {
        y += row_height;
        put_rect(out, x, y - size * 0.85, size * 1.6, size,
                 "fill=\"" + std::string(k == 0 ? "white" : class_colours[k]) +
                     "\" fill-opacity=\"" + short_number(k == 0 ? 1.0 : shade_opacity) +
                     "\" stroke=\"#404040\" stroke-width=\"0.5\"");
        put_text(out, x + size * 2.2, y, nullptr,
                 std::string(class_names[k]) +
                     (k == round_trip_classes - 1 ? " or undefined" : ""));
    }
    y += row_height;
    char largest[96];
    std::snprintf(largest, sizeof largest, "largest: %.2f px%s", grid.largest,
                  grid.any_not_finite ? ", some undefined" : "");
    put_text(out, x, y, nullptr, largest);
    out += "</g>\n";
}

// The four edges of the image, where labels stand outside it.
enum edge { left_edge, right_edge, top_edge, bottom_edge };

// Places the labels outside the image, one edge at a time, and leaves out a
// label that would overlap one already placed on the same edge.
class label_placer {
public:
    label_placer(int width, int height, double font) : width_(width), height_(height), font_(font)
    {
    }

    // Labels the line at its border point nearest the left edge (parallels)
    // or the top edge (meridians), outside the image beyond that point.
    void put(std::string& out, const grid_line& line)
    {
        if (line.border_points.empty())
            return;
        pixel_point at = line.border_points.front();
        for (const pixel_point& p : line.border_points)
            if (line.parallel ? p.x < at.x : p.y < at.y)
                at = p;
        // In SVG units (pixel corners), the image spans 0..width and 0..height.
        double x = at.x + pixel_centre_offset, y = at.y + pixel_centre_offset;
        edge e = edge_of(x, y, line.parallel);
        std::string text = degrees_minutes(line.degrees, line.parallel);
        // The label's extent along its edge: a text height beside the
        // image, a text width above and below it.
        bool beside = e == left_edge || e == right_edge;
        double centre = beside ? y : x;
        double half = beside ? font_ * 0.6 : text_width(text) * 0.5 + font_ * 0.2;
        if (!claim(e, centre - half, centre + half))
            return;
        double gap = font_ * label_gap_fonts;
        double baseline_to_middle = font_ * 0.35;
        switch (e) {
        case left_edge:
            put_text(out, -gap, y + baseline_to_middle, "end", text);
            break;
        case right_edge:
            put_text(out, width_ + gap, y + baseline_to_middle, "start", text);
            break;
        case top_edge:
            put_text(out, x, -gap - font_ * 0.2, "middle", text);
            break;
        case bottom_edge:
            put_text(out, x, height_ + gap + font_ * 0.8, "middle", text);
            break;
        }
    }

private:
    // The edge a border point lies on; at a corner, the side edge for a
    // parallel and the top or bottom edge for a meridian.
    edge edge_of(double x, double y, bool parallel) const
    {
        bool on_left = x <= border_tolerance, on_right = x >= width_ - border_tolerance;
        bool on_top = y <= border_tolerance, on_bottom = y >= height_ - border_tolerance;
        bool on_side = on_left || on_right, on_end = on_top || on_bottom;
        if (on_side && (parallel || !on_end))
            return on_left ? left_edge : right_edge;
        return on_top ? top_edge : bottom_edge;
    }

    double text_width(const std::string& text) const
    {
        // Characters, not bytes: the degree sign is two bytes in UTF-8.
        std::size_t characters = 0;
        for (unsigned char ch : text)
            characters += (ch & 0xC0) != 0x80;
        return static_cast<double>(characters) * font_ * label_char_fonts;
    }

    bool claim(edge e, double from, double to)
    {
        for (const auto& [taken_from, taken_to] : taken_[e])
            if (from < taken_to && taken_from < to)
                return false;
        taken_[e].push_back({from, to});
        return true;
    }

    int width_, height_;
    double font_;
    std::vector<std::pair<double, double>> taken_[4];
};

}  // namespace

unsigned layer_named(const std::string& name)
{
    for (unsigned i = 0; i < std::size(layer_ids); ++i)
        if (name == layer_ids[i])
            return 1u << i;
    return 0;
}

std::string path_as_uri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : path) {
        bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                     (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == '_' ||
                     ch == '~' || ch == '/';
        if (plain) {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 0x0F];
        }
    }
    return out;
}

svg_view picture_view(const overlay_picture& picture)
{
    const double font = picture_sizes(picture).font;
    double side = 0, end = 0, legend = 0;
    if (draws(picture, layer_labels)) {
        side = std::ceil(font * side_margin_fonts);
        end = std::ceil(font * end_margin_fonts);
    }
    svg_view view;
    view.left = -side;
    view.top = -end;
    view.width = side + picture.width + side;
    view.height = end + picture.height + end;
    if (draws(picture, layer_legend)) {
        // Right of the labels' margin, with a gap of a font on either side;
        // the drawing grows downwards when the image is shorter than the
        // legend.
        legend = std::ceil(font + legend_width(font) + font);
        view.width += legend;
        view.height = std::max(view.height, end + std::ceil(legend_height(font) + font));
    }
    return view;
}

std::string render_svg(const overlay_picture& picture)
{
    const int w = picture.width, h = picture.height;
    const sizes look = picture_sizes(picture);
    const svg_view view = picture_view(picture);
    const std::string size = std::to_string(w) + "\" height=\"" + std::to_string(h);

    std::string out;
    out.reserve(1 << 16);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100%\" height=\"100%\" "
           "viewBox=\"" +
           short_number(view.left) + " " + short_number(view.top) + " " +
           short_number(view.width) + " " + short_number(view.height) + "\">\n";
    out += "<title>" + tooling::xml_escaped(picture.title) + "</title>\n";
    if (!picture.image_href.empty())
        out += "<image x=\"0\" y=\"0\" width=\"" + size +
               "\" preserveAspectRatio=\"none\" xlink:href=\"" +
               tooling::xml_escaped(path_as_uri(picture.image_href)) + "\"/>\n";
    if (draws(picture, layer_round_trip))
        put_round_trip(out, picture.round_trip);

    if (draws(picture, layer_graticule)) {
        out += "<g id=\"graticule\" transform=\"translate(0.5 0.5)\" fill=\"none\" stroke=\"";
        out += line_colour;
        out += "\" stroke-opacity=\"" + short_number(line_opacity) + "\" stroke-width=\"" +
               short_number(look.line_width) +
               "\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
        for (const grid_line& line : picture.lines) {
            for (const auto& piece : line.pieces) {
                out += line.parallel ? "<polyline class=\"parallel\" points=\""
                                     : "<polyline class=\"meridian\" points=\"";
                for (std::size_t i = 0; i < piece.size(); ++i) {
                    if (i > 0)
                        out += ' ';
                    put_number(out, piece[i].x);
                    out += ',';
                    put_number(out, piece[i].y);
                }
                out += "\"/>\n";
            }
        }
        out += "</g>\n";
    }

    if (draws(picture, layer_labels)) {
        out += "<g id=\"labels\" font-family=\"sans-serif\" font-size=\"" +
               short_number(look.font) + "\" fill=\"";
        out += label_colour;
        out += "\">\n";
        label_placer labels(w, h, look.font);
        for (const grid_line& line : picture.lines)
            labels.put(out, line);
        out += "</g>\n";
    }

    if (draws(picture, layer_legend)) {
        double left = w + (draws(picture, layer_labels) ? -view.left : 0) + look.font;
        put_legend(out, picture.round_trip, left, 0, look.font);
    }
    out += "</svg>\n";
    return out;
}

}  // namespace velorin
