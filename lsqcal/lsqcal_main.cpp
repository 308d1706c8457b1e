// lsqcal: fits a coefficient block to any number of calibration points by
// least squares, writes it with -o, and reports how well every point fits.
// Exit status 0 done, 1 for points that cannot be read or fitted, points
// named as blunders (without --force) or a file that cannot be written (no
// block file is left behind), 2 for a usage error; every failure is one
// line on standard error (one per bad line of the point list).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "block_format.h"
#include "blunders.h"
#include "calibration_fit.h"
#include "command_line.h"
#include "lsqcal_options.h"
#include "output_file.h"
#include "point_list.h"
#include "report.h"
#include "whole_file.h"

namespace {

using tooling::status_done;
using tooling::status_failed;
using tooling::status_usage;
// Bytes read from the point file at a time.
constexpr std::size_t read_chunk = 1 << 16;

// One line on standard error.
void say(const std::string& message)
{
    std::fprintf(stderr, "lsqcal: %s\n", message.c_str());
}

int fail(int status, const std::string& message)
{
    say(message);
    return status;
}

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

// Writes the report; a report that could not be written whole is a failure.
int deliver(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    int code = std::fflush(stdout) == 0 ? 0 : errno;
    if (!std::ferror(stdout))
        return status_done;
    return fail(status_failed, std::string("error writing standard output: ") +
                                   (code != 0 ? std::strerror(code) : "output lost"));
}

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

// The named blunders for the line on standard error:
//   "point 3 (line 6) named as a blunder; to fit without it: --exclude 3"
//   "points 3 (line 6) and 9 (line 12) named as blunders; to fit without
//    them: --exclude 3,9"
std::string blunder_summary(const std::vector<point_reading>& points,
                            const std::vector<blunder>& blunders)
{
    std::string names, numbers;
    for (std::size_t b = 0; b < blunders.size(); ++b) {
        int index = blunders[b].point;
        names += b == 0 ? "" : b + 1 == blunders.size() ? " and " : ", ";
        names += std::to_string(index + 1) + " (line " +
                 std::to_string(points[static_cast<std::size_t>(index)].line) + ")";
        if (b > 0)
            numbers += ',';
        numbers += std::to_string(index + 1);
    }
    bool one = blunders.size() == 1;
    return std::string(one ? "point " : "points ") + names +
           (one ? " named as a blunder" : " named as blunders") + "; to fit without " +
           (one ? "it" : "them") + ": --exclude " + numbers;
}

}  // namespace

int main(int argc, char** argv)
{
    // A write to a pipe whose reader went away, or past the file-size
    // limit, fails with an error instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    lsqcal_options options;
    std::string error;
    if (!parse_options(argc, argv, options, error))
        return fail(status_usage, error + " (see lsqcal --help)");
    if (options.help)
        return deliver(lsqcal_usage);
    if (options.version)
        return deliver(std::string("lsqcal (Velorin map calibrators) ") + LSQCAL_VERSION + "\n");
    if (output_is_the_input(options, error))
        return fail(status_usage, error + " (see lsqcal --help)");

    std::string text;
    if (!read_input(options.point_path, text, error))
        return fail(status_failed, error);
    std::string source =
        options.point_path.empty() || options.point_path == "-" ? "standard input" : options.point_path;
    point_list list;
    std::vector<std::string> errors;
    if (!read_point_list(text, source, list, errors)) {
        for (const std::string& line : errors)
            fail(status_failed, line);
        return status_failed;
    }

    std::vector<bool> used(list.points.size(), true);
    for (int number : options.excluded) {
        if (number > static_cast<int>(list.points.size()))
            return fail(status_usage, "--exclude " + std::to_string(number) + ": " + source +
                                          " has only " + std::to_string(list.points.size()) +
                                          " points");
        used[static_cast<std::size_t>(number - 1)] = false;
    }

    calibration_fit fit;
    if (!fit_calibration(list.points, used, options.fit, fit, error))
        return fail(status_failed, source + ": " + error);
    std::vector<blunder> blunders = find_blunders(list.points, used, options.fit, fit);

    // A block with a point the others contradict is not written unless
    // asked for: a script could not tell it from a sound one.
    const bool withheld = !blunders.empty() && !options.force;
    const bool write = !options.output_path.empty() && !withheld;
    std::string block = format_block(fit.block);
    if (write && !write_file_whole(options.output_path, with_crlf(block), error))
        return fail(status_failed, error);

    report_input report{source, list.points, fit, blunders, block,
                        write ? options.output_path : std::string(),
                        withheld ? options.output_path : std::string()};
    int status = deliver(options.report == report_format::csv    ? csv_report(report)
                         : options.report == report_format::json ? json_report(report)
                                                                 : text_report(report));
    if (blunders.empty())
        return status;
    std::string summary = blunder_summary(list.points, blunders);
    if (!withheld) {
        say(source + ": warning: " +
            (options.output_path.empty() ? "" : options.output_path + " written with ") + summary);
        return status;
    }
    return fail(status_failed,
                source + ": " +
                    (options.output_path.empty() ? "" : options.output_path + " not written: ") +
                    summary + " (--force writes the block with " +
                    (blunders.size() == 1 ? "it)" : "them)"));
}
