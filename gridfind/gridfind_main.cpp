// gridfind: finds the graticule crossings printed on a scanned map and
// writes them as lsqcal point lines. Exit status 0 when crossings were
// written, 1 for fewer than three found or a file that cannot be read or
// written (no output file is left behind), 2 for a usage error; every
// failure is one line on standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "block_file.h"
#include "command_line.h"
#include "gridfind_options.h"
#include "gridfind_run.h"
#include "image_read.h"
#include "output_file.h"
#include "tool_frame.h"
#include "whole_file.h"

using namespace velorin;

namespace {

using tooling::status_done;
using tooling::status_failed;
// Largest start point list read, in bytes.
constexpr std::size_t max_points_bytes = 16 * 1024 * 1024;

// The work of gridfind: reads the start and the image, finds the
// crossings, writes them with -o and the points or the report on standard
// output.
int find_graticule(const tooling::tool_frame& tool, const gridfind::options& options)
{
    std::string error;
    gridfind::find_request request;
    if (!options.points_path.empty()) {
        std::string text;
        bool too_long = false;
        if (!tooling::read_whole_input(options.points_path, max_points_bytes, text, too_long, error)) {
            const std::string name =
                options.points_path == "-" ? "standard input" : options.points_path;
            return tool.fail(status_failed,
                             too_long ? name + ": longer than 16 MiB; not a list of start points"
                                      : error);
        }
        std::vector<std::string> errors;
        if (!gridfind::starts_from_text(options, text, request, errors)) {
            for (const std::string& line : errors)
                tool.say(line);
            return status_failed;
        }
    } else {
        if (!read_block_file(options.block_path, request.block, error))
            return tool.fail(status_failed, error);
        request.use_block = true;
    }

    imageio::ink_image image;
    if (!imageio::read_image_file(options.image_path, image, error))
        return tool.fail(status_failed, error);

    gridfind::image_view view{image.width, image.height, image.ink.data()};
    const gridfind::run_outcome outcome = gridfind::run_gridfind(options, request, view);
    if (outcome.status != status_done) {
        for (const std::string& line : outcome.errors)
            tool.say(line);
        return outcome.status;
    }

    if (!options.output_path.empty() && !write_file_whole(options.output_path, outcome.points, error))
        return tool.fail(status_failed, error);
    if (options.report != gridfind::report_format::none)
        return tool.deliver(outcome.report);
    return options.output_path.empty() ? tool.deliver(outcome.points) : status_done;
}

}  // namespace

int main(int argc, char** argv)
{
    return tooling::run_tool(argc, argv, {"gridfind", GRIDFIND_VERSION, gridfind::usage_text},
                             gridfind::parse_options, find_graticule);
}
