/*
 * Turns the command line into lsqcal_options. parse_options resets the options, declares which
 * names take a value and which are flags, and lets scan_command_line walk argv, handing each
 * option with its value to read_option. read_option fills the matching field, using
 * parse_point_numbers for --exclude lists. Once scanning succeeds, the operand and the help and
 * version requests are copied over, and the excluded numbers are sorted and deduplicated. The file
 * also holds the --help text.
 */
#include "lsqcal_options.h"

#include <algorithm>
#include <charconv>

#include "command_line.h"

namespace velorin {

namespace {

// Largest point number --exclude takes (more points than any list holds).
constexpr long largest_point_number = 1000000000L;

// Appends each comma-separated number to numbers and returns false at the first bad item, keeping
// whatever was appended before it. "7,12" gives 7 and 12, while "7,,8" and "7," fail on an empty
// item. A "-3" parses but is below 1; from_chars takes no "+" or leading blank.
bool parse_point_numbers(const std::string& text, std::vector<int>& numbers)
{
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos
                                                                          : comma - start);
        long value = 0;
        // The end check rejects trailing text such as "7x".
        auto [end, status] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || status != std::errc() || end != item.data() + item.size() ||
            value < 1 || value > largest_point_number)
            return false;
        numbers.push_back(static_cast<int>(value));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return true;
}

// What one option with its value sets in options.
bool read_option(const std::string& name, const std::string& value, lsqcal_options& options,
                 std::string& error)
{
    // A flag, so its value is ignored.
    if (name == "--force") {
        options.force = true;
        return true;
    }
    if (name == "--model") {
        if (value == "affine")
            options.fit.model = model_request::affine;
        else if (value == "biquad")
            options.fit.model = model_request::biquad;
        else {
            error = "--model: '" + value + "' is not affine or biquad";
            return false;
        }
    } else if (name == "--terms") {
        // "auto" leaves all_terms false; when the option is repeated, the last value wins.
        if (value == "auto" || value == "all")
            options.fit.all_terms = value == "all";
        else {
            error = "--terms: '" + value + "' is not auto or all";
            return false;
        }
    } else if (name == "--exclude") {
        // Repeated --exclude options add to the same list; parse_options sorts and dedupes it
        // afterwards.
        if (!parse_point_numbers(value, options.excluded)) {
            error = "--exclude: '" + value +
                    "' is not a list of point numbers from 1 on, such as 7 or 7,12";
            return false;
        }
    } else if (name == "--report") {
        if (value == "text")
            options.report = report_format::text;
        else if (value == "csv")
            options.report = report_format::csv;
        else if (value == "json")
            options.report = report_format::json;
        else {
            error = "--report: '" + value + "' is not text, csv or json";
            return false;
        }
    } else {
        // Any name not matched above is taken as -o or --output, the remaining declared valued
        // names. "-" is refused because standard output carries the report.
        if (value.empty() || value == "-") {
            error = "-o: name a file for the block (the report goes to standard output)";
            return false;
        }
        // With -o given more than once, the last path wins.
        options.output_path = value;
    }
    return true;
}

}  // namespace

const char* const lsqcal_usage =
    "Usage: lsqcal [OPTION]... [POINTFILE]\n"
    "Fit a Velorin coefficient block to any number of calibration points by least\n"
    "squares, and report how well every point fits.\n"
    "\n"
    "POINTFILE holds one point per line, LAT LON X Y (47.5, 47:30:00 or 47.5N;\n"
    "'#' starts a comment), or is a QGIS Georeferencer .points file in EPSG:4326.\n"
    "Without POINTFILE, or with '-', the points are read from standard input.\n"
    "\n"
    "  --model affine|biquad   the model of the block (default: biquad from 9\n"
    "                          points on, affine below)\n"
    "  --terms auto|all        auto: each polynomial of the biquadratic model takes\n"
    "                          the affine, second-order or full terms, whichever\n"
    "                          predicts left-out points best; all: the full model\n"
    "  --exclude N[,M...]      fit without these points (numbered from 1 in the\n"
    "                          order of the file); they are still reported\n"
    "  --report text|csv|json  the form of the report on standard output\n"
    "  -o, --output FILE       write the coefficient block to FILE (CR LF lines);\n"
    "                          not when points are named as blunders\n"
    "  --force                 write the block even with points named as blunders\n"
    "  --help                  show this help and exit\n"
    "  --version               show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 unreadable or bad points, no usable fit, or points\n"
    "named as blunders without --force (no file is written), 2 usage error (also\n"
    "-o naming the point file, or standard output being it).\n"
    "\n"
    "Manual page: man lsqcal\n";

bool parse_options(int argc, const char* const* argv, lsqcal_options& options,
                   std::string& error)
{
    // Resets everything, so no value from an earlier call survives and excluded starts empty.
    options = lsqcal_options{};
    tooling::command_syntax syntax;
    // These names take a value (next argument or after "="); the flags take none.
    syntax.valued = {"--model", "--terms", "--exclude", "--report", "-o", "--output"};
    syntax.flags = {"--force"};
    syntax.operand = "point file";
    tooling::command_line line;
    // The lambda binds the caller's options, so every option scanned lands in the struct returned.
    auto read = [&](const std::string& name, const std::string& value, std::string& err) {
        return read_option(name, value, options, err);
    };
    if (!tooling::scan_command_line(argc, argv, syntax, read, line, error))
        return false;
    // Copied as given; an empty path or "-" later means standard input.
    options.point_path = line.operand;
    options.help = line.help;
    options.version = line.version;
    // "--exclude 12,7 --exclude 7" ends as 7, 12, as lsqcal_options promises; run_lsqcal then
    // needs only an upper-bound check.
    std::sort(options.excluded.begin(), options.excluded.end());
    options.excluded.erase(std::unique(options.excluded.begin(), options.excluded.end()),
                           options.excluded.end());
    return true;
}

}  // namespace velorin
