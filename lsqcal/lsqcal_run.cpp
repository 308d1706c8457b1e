/*
 * Runs one lsqcal job in memory and returns every decision as an lsqcal_outcome. It reads the
 * point list, marks --exclude points as unused, fits, searches for blunders, formats the block,
 * and builds the report in the requested form. From the blunders and --force it decides whether
 * the block is withheld or written, the exit status, and the closing line. errors is filled only
 * when reading, exclusion or fitting fails, and then the outcome holds nothing else.
 */
#include "lsqcal_run.h"

#include "block_format.h"
#include "blunders.h"
#include "calibration_fit.h"
#include "command_line.h"
#include "point_list.h"
#include "report.h"

namespace velorin {

namespace {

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

// An outcome with one error line and the given status; all other fields keep their defaults.
lsqcal_outcome failed(int status, std::string message)
{
    lsqcal_outcome outcome;
    outcome.status = status;
    outcome.errors.push_back(std::move(message));
    return outcome;
}

}  // namespace

std::string point_source(const lsqcal_options& options)
{
    return options.point_path.empty() || options.point_path == "-" ? "standard input"
                                                                     : options.point_path;
}

lsqcal_outcome run_lsqcal(const lsqcal_options& options, std::string_view points_text)
{
    const std::string source = point_source(options);
    point_list list;
    std::vector<std::string> errors;
    // Every read error line is passed on unchanged, with status 1.
    if (!read_point_list(std::string(points_text), source, list, errors)) {
        lsqcal_outcome outcome;
        outcome.status = tooling::status_failed;
        outcome.errors = std::move(errors);
        return outcome;
    }

    // Every point is used unless excluded. Excluded numbers arrive sorted, unique and at least 1,
    // so only the upper bound needs checking.
    std::vector<bool> used(list.points.size(), true);
    for (int number : options.excluded) {
        // A number past the list is a usage error: --exclude 12 on ten points gives "--exclude 12:
        // pts.txt has only 10 points".
        if (number > static_cast<int>(list.points.size()))
            return failed(tooling::status_usage,
                          "--exclude " + std::to_string(number) + ": " + source + " has only " +
                              std::to_string(list.points.size()) + " points");
        // Point numbers are 1-based, the flags 0-based.
        used[static_cast<std::size_t>(number - 1)] = false;
    }

    calibration_fit fit;
    std::string error;
    if (!fit_calibration(list.points, used, options.fit, fit, error))
        return failed(tooling::status_failed, source + ": " + error);
    // Blunders are sought only after a successful fit, with the same used flags and settings.
    std::vector<blunder> blunders = find_blunders(list.points, used, options.fit, fit);

    // A block with a point the others contradict is not written unless
    // asked for: a script could not tell it from a sound one.
    lsqcal_outcome outcome;
    // A block is withheld only with blunders and no --force. Writing also needs -o, so without -o
    // nothing is written either way.
    outcome.withheld = !blunders.empty() && !options.force;
    outcome.write_block = !options.output_path.empty() && !outcome.withheld;
    // Formatted even when not written, so that the report can show it.
    outcome.block = format_block(fit.block);
    // The output path goes into exactly one of the last two slots, written or withheld, and both
    // are empty without -o.
    report_input report{source,
                        list.points,
                        fit,
                        blunders,
                        outcome.block,
                        outcome.write_block ? options.output_path : std::string(),
                        outcome.withheld ? options.output_path : std::string()};
    outcome.report = options.report == report_format::csv    ? csv_report(report)
                     : options.report == report_format::json ? json_report(report)
                                                             : text_report(report);
    if (blunders.empty())
        return outcome;
    const std::string summary = blunder_summary(list.points, blunders);
    const std::string& out = options.output_path;
    // Blunders without withholding means --force was given: status stays 0 and the closing line is
    // a warning.
    if (!outcome.withheld) {
        outcome.closing =
            source + ": warning: " + (out.empty() ? "" : out + " written with ") + summary;
        return outcome;
    }
    // A withheld block fails with status 1 even without -o, since the blunders alone make the run
    // fail.
    outcome.status = tooling::status_failed;
    outcome.closing = source + ": " + (out.empty() ? "" : out + " not written: ") + summary +
                      " (--force writes the block with " + (blunders.size() == 1 ? "it)" : "them)");
    return outcome;
}

}  // namespace velorin
