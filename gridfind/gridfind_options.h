// The command line of gridfind:
//   gridfind --step LAT[,LON] (--points START | --block BLOCKFILE) [-o FILE]
//            [--report csv|json] IMAGE
//   gridfind --help | --version
// Options take their value as the next argument or after "=" (--step=0.25).
#pragma once

#include <string>

#include "finder.h"

namespace velorin::gridfind {

enum class report_format { none, csv, json };

struct options {
    graticule_step step;
    std::string points_path;  // --points: the start crossings ("-": standard input)
    std::string block_path;   // --block: a rough coefficient block
    std::string output_path;  // -o: the point lines (empty: standard output)
    report_format report = report_format::none;
    std::string image_path;
    bool help = false;
    bool version = false;
};

// Reads one graticule interval in degrees. Accepted: what lsqcal takes as
// an angle (0.25, 0:15, 0:05:30), or minutes and seconds with their marks:
//   30'  -> 0.5      7'30" or 7'30'' -> 0.125      45" -> 0.0125
//   0:05 -> 0.0833333...   1.5 -> 1.5
// Refused: 0, negative values, more than limit degrees, other text.
bool parse_step(const std::string& text, double limit, double& degrees, std::string& error);

// Parses argv[1..argc-1]. False with error set to one line (without the
// program name) on a usage error: unknown options, a missing or bad value,
// no or two starts, no image, "-o -", an output file that is an input.
bool parse_options(int argc, const char* const* argv, options& result, std::string& error);

// The text of --help.
extern const char* const usage_text;

}  // namespace velorin::gridfind
