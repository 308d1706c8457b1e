// lsqcal: fits a coefficient block to any number of calibration points by
// least squares, writes it with -o, and reports how well every point fits.
// Exit status 0 done, 1 for points that cannot be read or fitted or a file
// that cannot be written (no block file is left behind), 2 for a usage
// error; every failure is one line on standard error (one per bad line of
// the point list).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "block_format.h"
#include "blunders.h"
#include "calibration_fit.h"
#include "command_line.h"
#include "options.h"
#include "output_file.h"
#include "point_list.h"
#include "report.h"
#include "tool_frame.h"

namespace {

using tooling::status_done;
using tooling::status_failed;
using tooling::status_usage;
// Bytes read from the point file at a time.
constexpr std::size_t read_chunk = 1 << 16;

// The whole point list, from a file or standard input.
bool read_input(const std::string& path, std::string& text, std::string& error)
{
    bool from_stdin = path.empty() || path == "-";
    std::FILE* file = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
    std::string name = from_stdin ? "standard input" : path;
    if (!file) {
        error = name + ": cannot read: " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[read_chunk];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    bool ok = !std::ferror(file);
    int code = errno;
    if (!from_stdin)
        std::fclose(file);
    if (!ok)
        error = name + ": cannot read: " + std::strerror(code);
    return ok;
}

// The work of lsqcal: reads the points, fits the block, writes it with -o
// and the report on standard output.
int fit_points(const tooling::tool_frame& tool, const lsqcal_options& options)
{
    std::string error;
    std::string text;
    if (!read_input(options.point_path, text, error))
        return tool.fail(status_failed, error);
    std::string source =
        options.point_path.empty() || options.point_path == "-" ? "standard input" : options.point_path;
    point_list list;
    std::vector<std::string> errors;
    if (!read_point_list(text, source, list, errors)) {
        for (const std::string& line : errors)
            tool.say(line);
        return status_failed;
    }

    std::vector<bool> used(list.points.size(), true);
    for (int number : options.excluded) {
        if (number > static_cast<int>(list.points.size()))
            return tool.fail(status_usage, "--exclude " + std::to_string(number) + ": " +
                                               source + " has only " +
                                               std::to_string(list.points.size()) + " points");
        used[static_cast<std::size_t>(number - 1)] = false;
    }

    calibration_fit fit;
    if (!fit_calibration(list.points, used, options.fit, fit, error))
        return tool.fail(status_failed, source + ": " + error);
    std::vector<blunder> blunders = find_blunders(list.points, used, options.fit, fit);

    std::string block = format_block(fit.block);
    if (!options.output_path.empty() &&
        !write_file_whole(options.output_path, with_crlf(block), error))
        return tool.fail(status_failed, error);

    report_input report{source, list.points, fit, blunders, block, options.output_path};
    switch (options.report) {
    case report_format::csv:
        return tool.deliver(csv_report(report));
    case report_format::json:
        return tool.deliver(json_report(report));
    default:
        return tool.deliver(text_report(report));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return tooling::run_tool(argc, argv, {"lsqcal", LSQCAL_VERSION, lsqcal_usage}, parse_options,
                             fit_points);
}
