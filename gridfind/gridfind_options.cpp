/*
 * Turns gridfind's command line into options and holds the help text. parse_options hands each
 * valued option to a lambda that scan_command_line calls; --step goes through read_step, which
 * splits the text at a comma and gives each half to parse_step, with 90 as the limit for latitude
 * and 180 for longitude. parse_step reads minutes and seconds marked with ' and " (or ''), or else
 * a bare decimal or colon form through parse_angle. The checks that span several options run only
 * after the whole line has been scanned.
 */
#include "gridfind_options.h"

#include <charconv>

#include "command_line.h"
#include "point_list.h"
#include "whole_file.h"

namespace velorin::gridfind {

const char* const usage_text =
    "Usage: gridfind --step LAT[,LON] (--points START | --block BLOCKFILE)\n"
    "                [-o FILE] [--report csv|json] IMAGE\n"
    "       gridfind --help | --version\n"
    "\n"
    "Finds the graticule crossings printed on a scanned map to a fraction of a\n"
    "pixel and writes them as lsqcal point lines, LAT LON X Y, one per crossing\n"
    "found, and a comment line for each crossing looked for and not found.\n"
    "\n"
    "  IMAGE             the scan: PNG, JPEG or TIFF\n"
    "  --step LAT[,LON]  the graticule interval in degrees (0.25, 15', 0:15); one\n"
    "                    value for both directions, or latitude,longitude\n"
    "  --points START    at least three crossings read roughly off the map (within\n"
    "                    a few pixels), as lsqcal point lines: LAT LON X Y\n"
    "  --block BLOCKFILE a rough coefficient block of the map instead\n"
    "  -o FILE           write the point lines to FILE (default: standard output)\n"
    "  --report csv|json standard output gets a report of every crossing instead:\n"
    "                    position, contrast, line directions, uncertainty\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Pixels count from the centre of the top-left pixel (0, 0), X to the right,\n"
    "Y down. The output goes to lsqcal as it is: gridfind ... -o found.txt map.png\n"
    "&& lsqcal -o map.txt found.txt\n"
    "\n"
    "Exit status: 0 when crossings were written, 1 when fewer than three were\n"
    "found or a file cannot be read or written (no file is left then), 2 for a\n"
    "usage error.\n";

namespace {

// Takes only digits and dots, so a sign, an exponent or a space is refused before from_chars runs,
// and from_chars must use up the whole text.
bool parse_number(std::string_view text, double& value)
{
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    for (char c : text)
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return false;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool parse_step(const std::string& text, double limit, double& degrees, std::string& error)
{
    std::string_view rest = text;
    double value = -1;
    bool marked = false;
    // A quote marks minutes unless the text from it on is exactly "''", a seconds mark: "30''"
    // skips this branch, while "15'30''" takes it.
    std::size_t quote = rest.find('\'');
    if (quote != std::string_view::npos && rest.substr(quote) != "''") {
        // Minutes, perhaps followed by seconds.
        double minutes;
        if (!parse_number(rest.substr(0, quote), minutes)) {
            error = "'" + text + "' is not an interval";
            return false;
        }
        // "15'" gives 15 / 60 = 0.25 degrees.
        value = minutes / 60;
        rest.remove_prefix(quote + 1);
        marked = true;
    } else {
        value = 0;
    }
    // After minutes, "15'30\"" leaves "30\"", adding 30 / 3600 to give about 0.2583 degrees.
    // Seconds given alone, such as "90''", may reach 60 or more and give 0.025 degrees.
    if (!rest.empty() && (rest.back() == '"' || rest.ends_with("''"))) {
        rest.remove_suffix(rest.back() == '"' ? 1 : 2);
        double seconds;
        if (!parse_number(rest, seconds) || (marked && seconds >= 60)) {
            error = "'" + text + "' is not an interval";
            return false;
        }
        value += seconds / 3600;
        marked = true;
    } else if (marked && !rest.empty()) {
        error = "'" + text + "' is not an interval";
        return false;
    }
    // Without a mark, parse_angle reads the text as a longitude, and the loop below then refuses
    // anything but digits, dots and colons, even text parse_angle accepted.
    if (!marked) {
        std::string reason;
        if (text.empty() || text.front() == '-' || text.front() == '+' ||
            !parse_angle(text, angle_kind::longitude, value, reason)) {
            error = "'" + text + "' is not an interval";
            return false;
        }
        for (char c : text)
            if (!((c >= '0' && c <= '9') || c == '.' || c == ':')) {
                error = "'" + text + "' is not an interval";
                return false;
            }
    }
    // Written as !(value > 0) so that 0, as in "0" or "0'", is refused, and so is a NaN.
    if (!(value > 0)) {
        error = "'" + text + "' is no interval: the step must be above 0";
        return false;
    }
    if (value > limit) {
        // Only 90 and 180 are passed as limits, so any other limit prints as 180.
        error = "'" + text + "' is larger than " + (limit == 90 ? "90" : "180") + " degrees";
        return false;
    }
    degrees = value;
    return true;
}

namespace {

bool read_step(const std::string& value, graticule_step& step, std::string& error)
{
    // Without a comma one value serves both: "0.25" sets both steps to 0.25, while "0.5,1" gives
    // 0.5 and 1. An empty half, as in "0.5,", fails in parse_step.
    std::size_t comma = value.find(',');
    std::string lat = value.substr(0, comma);
    std::string lon = comma == std::string::npos ? lat : value.substr(comma + 1);
    if (!parse_step(lat, 90, step.lat, error) || !parse_step(lon, 180, step.lon, error)) {
        error = "--step: " + error;
        return false;
    }
    return true;
}

}  // namespace

bool parse_options(int argc, const char* const* argv, options& result, std::string& error)
{
    tooling::command_syntax syntax;
    syntax.valued = {"--step", "--points", "--block", "-o", "--report"};
    syntax.operand = "image";
    syntax.operand_required = true;
    syntax.empty_operand_refused = true;
    bool step_given = false;
    // The last branch serves -o, the only other valued name. Each value is assigned, so when an
    // option is passed more than once, the later value replaces the earlier.
    auto read_option = [&](const std::string& name, const std::string& value, std::string& why) {
        if (name == "--step") {
            step_given = true;
            return read_step(value, result.step, why);
        }
        if (name == "--points" || name == "--block") {
            if (value.empty()) {
                why = name + ": the file name is empty";
                return false;
            }
            (name == "--points" ? result.points_path : result.block_path) = value;
            return true;
        }
        if (name == "--report") {
            if (value == "csv")
                result.report = report_format::csv;
            else if (value == "json")
                result.report = report_format::json;
            else {
                why = "--report: '" + value + "' is not csv or json";
                return false;
            }
            return true;
        }
        if (value.empty() || value == "-") {
            why = "-o: name a file for the points (without -o they go to standard output)";
            return false;
        }
        result.output_path = value;
        return true;
    };
    tooling::command_line line;
    if (!tooling::scan_command_line(argc, argv, syntax, read_option, line, error))
        return false;
    result.help = line.help;
    result.version = line.version;
    // --help and --version skip every check below, even the one for a missing --step.
    if (result.help || result.version)
        return true;
    result.image_path = line.operand;
    if (!step_given) {
        error = "no --step given: name the graticule interval, such as --step 0.25";
        return false;
    }
    // Exactly one start must be named: when both paths are empty or both are set, the equality
    // holds and the line is refused.
    if (result.points_path.empty() == result.block_path.empty()) {
        error = result.points_path.empty()
                    ? "no start given: --points START or --block BLOCKFILE"
                    : "--points and --block both given: name one start";
        return false;
    }
    // "-" means standard input only for --points; the block and the image must be named files.
    if (result.block_path == "-") {
        error = "--block: name a file (standard input is for --points -)";
        return false;
    }
    if (result.image_path == "-") {
        error = "the image must be a file, not standard input";
        return false;
    }
    // Each input that is named and not "-" is compared with the output through same_file, so -o is
    // refused before any file is opened or written.
    if (!result.output_path.empty()) {
        for (const std::string* input :
             {&result.image_path, &result.points_path, &result.block_path})
            if (!input->empty() && *input != "-" && tooling::same_file(result.output_path, *input)) {
                error = "-o " + result.output_path + " would overwrite the input " + *input;
                return false;
            }
    }
    return true;
}

}  // namespace velorin::gridfind
