// The command line of lsqcal:
//   lsqcal [--model affine|biquad] [--terms auto|all] [--exclude N[,M...]]
//          [--report text|csv|json] [--force] [-o FILE] [POINTFILE]
//   lsqcal --help | --version
// Options take their value as the next argument or after "="
// (--model=affine); "--" ends the options; without POINTFILE, or with "-",
// the points are read from standard input.
#pragma once

#include <string>
#include <vector>

#include "calibration_fit.h"

namespace velorin {

enum class report_format { text, csv, json };

struct lsqcal_options {
    std::string point_path;   // empty or "-": standard input
    std::string output_path;  // empty: no block file
    fit_settings fit;
    report_format report = report_format::text;
    std::vector<int> excluded;  // point numbers as given (1 = first), sorted, no repeats
    // Write the block even when points are named as blunders.
    bool force = false;
    bool help = false;
    bool version = false;
};

// Parses argv[1..argc-1]. Returns false with error set to one line
// (without the program name) on a usage error: an unknown option, a
// missing or bad value, more than one point file, "-o -".
//   "--exclude 7,12" -> 7, 12     "--exclude 0", "--exclude 7,,8" -> error
//   "--model biquad" -> biquad    "--model cone" -> error
bool parse_options(int argc, const char* const* argv, lsqcal_options& options,
                   std::string& error);

// The text of --help.
extern const char* const lsqcal_usage;

}  // namespace velorin
