// lsqcal: fits a coefficient block to any number of calibration points by
// least squares, writes it with -o, and reports how well every point fits.
// Exit status 0 done, 1 for points that cannot be read or fitted, points
// named as blunders (without --force) or a file that cannot be written (no
// block file is left behind), 2 for a usage error; every failure is one
// line on standard error (one per bad line of the point list).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "lsqcal_options.h"
#include "lsqcal_run.h"
#include "output_file.h"
#include "tool_frame.h"
#include "whole_file.h"

using namespace velorin;

namespace {

using tooling::status_done;
using tooling::status_failed;
using tooling::status_usage;

// A usage error when an output would overwrite the point list: -o naming
// the point file (also through a link or a second hard link) or standard
// input holding it, or standard output redirected to the point file.
bool output_is_the_input(const lsqcal_options& options, std::string& error)
{
    bool from_stdin = options.point_path.empty() || options.point_path == "-";
    const std::string& out = options.output_path;
    if (!out.empty() && (from_stdin ? tooling::standard_input_is(out)
                                    : tooling::same_file(out, options.point_path))) {
        error = "-o " + out + ": that is the point list " +
                (from_stdin ? std::string("on standard input") : options.point_path) +
                "; the block would overwrite it";
        return true;
    }
    if (!from_stdin && tooling::standard_output_is(options.point_path)) {
        error = "standard output is the point file " + options.point_path +
                "; the report would overwrite it";
        return true;
    }
    return false;
}

// The work of lsqcal: reads the points, fits the block, writes it with -o
// and the report on standard output.
int fit_points(const tooling::tool_frame& tool, const lsqcal_options& options)
{
    std::string error;
    if (output_is_the_input(options, error))
        return tool.usage_error(error);
    std::string text;
    bool too_long = false;
    if (!tooling::read_whole_input(options.point_path, std::string::npos, text, too_long, error))
        return tool.fail(status_failed, error);
    const lsqcal_outcome outcome = run_lsqcal(options, text);
    for (const std::string& line : outcome.errors)
        tool.say(line);
    if (!outcome.errors.empty())
        return outcome.status;
    if (outcome.write_block &&
        !write_file_whole(options.output_path, with_crlf(outcome.block), error))
        return tool.fail(status_failed, error);
    int status = tool.deliver(outcome.report);
    if (!outcome.closing.empty())
        tool.say(outcome.closing);
    return outcome.status != status_done ? outcome.status : status;
}

}  // namespace

int main(int argc, char** argv)
{
    return tooling::run_tool(argc, argv, {"lsqcal", LSQCAL_VERSION, lsqcal_usage}, parse_options,
                             fit_points);
}
