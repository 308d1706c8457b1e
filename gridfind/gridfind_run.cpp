/*
 * Turns a parsed command line and an image held in memory into a run_outcome without writing
 * anything. starts_from_text reads the start points and checks them against the step. run_gridfind
 * runs the finder and builds the point lines and the report asked for. Problems come back as lines
 * in a vector, and status 1 marks a failed run.
 */
#include "gridfind_run.h"

#include "output.h"
#include "point_list.h"
#include "start_points.h"

namespace velorin::gridfind {

namespace {

// A failed outcome keeps points and report empty, so the caller writes only the error lines.
run_outcome failed(std::vector<std::string> errors)
{
    run_outcome outcome;
    outcome.status = 1;
    outcome.errors = std::move(errors);
    return outcome;
}

}  // namespace

bool starts_from_text(const options& options, const std::string& points_text,
                      find_request& request, std::vector<std::string>& errors)
{
    std::string name = options.points_path == "-" ? "standard input" : options.points_path;
    point_list list;
    if (!read_point_list(points_text, name, list, errors) ||
        !starts_from_points(list, options.step, name, request.starts, errors))
        return false;
    // Reached only when starts_from_points added no error, so the count is of valid, distinct
    // crossings. The message names the points file, not the image.
    if (request.starts.size() < 3) {
        errors.push_back(name + ": " + std::to_string(request.starts.size()) +
                         " start points; at least three are needed");
        return false;
    }
    return true;
}

run_outcome run_gridfind(const options& options, find_request request, const image_view& image)
{
    // The options' step replaces whatever step the request carries, so the finder and the output
    // below use the same step.
    request.step = options.step;
    std::string error;
    find_result result;
    if (!find_crossings(image, request, result, error))
        return failed({options.image_path + ": " + error});
    // The message names at most the first three missed crossings, in result order, for example "2
    // crossings found, at least three are needed: 47.5 9 REASON; 47.75 9 REASON". The told == 3
    // check skips later misses.
    if (result.found < 3) {
        std::string why;
        int told = 0;
        for (const crossing& c : result.crossings) {
            if (c.found || told == 3)
                continue;
            why += (told++ ? "; " : ": ") + degrees_text(c.lat) + " " + degrees_text(c.lon) +
                   " " + reason_text(c.reason);
        }
        return failed({options.image_path + ": " + std::to_string(result.found) +
                       " crossings found, at least three are needed" + why});
    }

    run_outcome outcome;
    outcome.points = point_lines(result, options.image_path, options.step);
    // With report_format::none, outcome.report stays empty.
    if (options.report == report_format::csv)
        outcome.report = csv_report(result);
    else if (options.report == report_format::json)
        outcome.report = json_report(result, options.image_path, options.step);
    return outcome;
}

}  // namespace velorin::gridfind
