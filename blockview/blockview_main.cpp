// blockview: writes the graticule overlay of a coefficient file as SVG.
// Exit status 0 on success, 1 for a file that cannot be read or written or
// is malformed, 2 for a usage error; every failure is one line on standard
// error.
#include <algorithm>
#include <cstdio>
#include <string>

#include "block_file.h"
#include "blockview_options.h"
#include "graticule.h"
#include "map_size.h"
#include "output.h"
#include "round_trip.h"
#include "svg.h"
#include "tool_frame.h"
#include "usable_area.h"
#include "whole_file.h"

using namespace velorin;

namespace {

using tooling::status_done;
using tooling::status_failed;
using tooling::status_usage;

// The count of lines for a message: exact up to 10^15, beyond that only
// that it is more.
std::string line_count_text(double count)
{
    constexpr double largest_exact = 1e15;
    if (!(count < largest_exact))
        return "over 10^15";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", count);
    return text;
}

// A usage error when the output would overwrite an input: -o naming the
// block file or the image (also through a link or a second hard link), or
// standard output redirected to one of them.
bool output_is_an_input(const blockview_options& options, std::string& error)
{
    const struct {
        const std::string& path;
        const char* what;
    } inputs[] = {{options.block_path, "the block file"}, {options.map.image_path, "the image"}};
    for (const auto& input : inputs) {
        if (input.path.empty())
            continue;
        if (!options.output_path.empty() && tooling::same_file(options.output_path, input.path)) {
            error = "-o " + options.output_path + ": that is " + input.what + " " + input.path +
                    "; the overlay would overwrite it";
            return true;
        }
        if (options.output_path.empty() && tooling::standard_output_is(input.path)) {
            error = std::string("standard output is ") + input.what + " " + input.path +
                    "; the overlay would overwrite it";
            return true;
        }
    }
    return false;
}

// The work of blockview: reads the block and the map size, draws the
// overlay and writes it.
int draw_overlay(const tooling::tool_frame& tool, const blockview_options& options)
{
    std::string error;
    if (output_is_an_input(options, error))
        return tool.usage_error(error);

    calibration c;
    if (!read_block_file(options.block_path, c, error))
        return tool.fail(status_failed, error);

    int width = 0, height = 0;
    if (tooling::map_size_found found = tooling::map_size(options.map, width, height, error);
        found != tooling::map_size_found::yes)
        return tool.fail(found == tooling::map_size_found::not_given ? status_usage : status_failed,
                         error);

    tooling::geo_box box = tooling::image_geo_box(c, width, height);
    tooling::area_fault fault = box.ok ? tooling::geo_to_pixel_fault(c, width, height) : box.fault;
    if (fault != tooling::area_fault::none)
        return tool.fail(status_failed, tooling::no_usable_area_message(options.block_path, fault));
    // The box lies on the globe, so the default steps (1" to 45 degrees,
    // about a tenth of the box) give at most a few dozen lines; only a
    // step the user chose can exceed the limit.
    double lat_step = options.step > 0 ? options.step : default_step(box.lat_max - box.lat_min);
    double lon_step = options.step > 0 ? options.step : default_step(box.lon_max - box.lon_min);
    double lines = std::max(count_multiples(box.lat_min, box.lat_max, lat_step),
                            count_multiples(box.lon_min, box.lon_max, lon_step));
    if (!(lines <= max_lines_per_direction))
        return tool.fail(status_usage,
                         "--step " + options.step_text + " gives " + line_count_text(lines) +
                             " lines over this map; at most " +
                             std::to_string(max_lines_per_direction) + " are drawn each way");

    overlay_picture picture;
    picture.width = width;
    picture.height = height;
    picture.layers = options.layers;
    picture.title = "Graticule of " + options.block_path;
    picture.lines = trace_graticule(c, width, height, box, lat_step, lon_step);
    picture.has_round_trip = c.terms == biquad_terms;
    if (picture.has_round_trip)
        picture.round_trip = sample_round_trip(c, width, height);
    const std::string& image = options.map.image_path;
    if (!image.empty()) {
        picture.image_href = image_reference(image, options.output_path);
        if (!reference_found(picture.image_href, options.output_path))
            tool.say("warning: the SVG refers to the image as '" + picture.image_href +
                     "', which is not found from " +
                     (options.output_path.empty() ? std::string("the working folder")
                                                  : "the folder of " + options.output_path));
    }

    if (options.output_path.empty())
        return tool.deliver(render_svg(picture));
    if (!write_whole(options.output_path, render_svg(picture), error))
        return tool.fail(status_failed, error);
    return status_done;
}

}  // namespace

int main(int argc, char** argv)
{
    return tooling::run_tool(argc, argv, {"blockview", BLOCKVIEW_VERSION, blockview_usage},
                             parse_blockview_options, draw_overlay);
}
