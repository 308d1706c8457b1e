// lsqcal: fits a coefficient block to any number of calibration points by
// least squares, writes it with -o, and reports how well every point fits.
// Exit status 0 done, 1 for points that cannot be read or fitted or a file
// that cannot be written (no block file is left behind), 2 for a usage
// error; every failure is one line on standard error (one per bad line of
// the point list).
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

namespace {

using tooling::status_done;
using tooling::status_failed;
using tooling::status_usage;
// Bytes read from the point file at a time.
constexpr std::size_t read_chunk = 1 << 16;

int fail(int status, const std::string& message)
{
    std::fprintf(stderr, "lsqcal: %s\n", message.c_str());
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

    std::string block = format_block(fit.block);
    if (!options.output_path.empty() &&
        !write_file_whole(options.output_path, with_crlf(block), error))
        return fail(status_failed, error);

    report_input report{source, list.points, fit, blunders, block, options.output_path};
    switch (options.report) {
    case report_format::csv:
        return deliver(csv_report(report));
    case report_format::json:
        return deliver(json_report(report));
    default:
        return deliver(text_report(report));
    }
}
