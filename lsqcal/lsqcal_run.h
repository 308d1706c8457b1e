// One run of lsqcal on a point list in memory: everything the program
// decides, as values, before anything is written. The program and the
// engine's library both run it, so that they cannot answer differently.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lsqcal_options.h"

namespace velorin {

struct lsqcal_outcome {
    int status = 0;  // 0 done, 1 failed (also: a block withheld), 2 usage
    // Lines for standard error, each without "lsqcal: ", when the run
    // failed before there was anything to report; nothing else is written.
    std::vector<std::string> errors;
    std::string block;          // the coefficient block, LF line ends
    bool withheld = false;      // points named as blunders keep the block back
    bool write_block = false;   // the block goes to options.output_path
    std::string report;         // the report in the form asked for
    // The line on standard error after the report: a warning or the reason
    // the block was withheld; empty when no point was named.
    std::string closing;
};

// Reads the points (their text, named options.point_path or "standard
// input" in the messages), applies --exclude, fits, names the blunders and
// composes the report, as the options ask. Writes nothing.
lsqcal_outcome run_lsqcal(const lsqcal_options& options, std::string_view points_text);

// The name the messages give the point list: its path, or "standard input".
std::string point_source(const lsqcal_options& options);

}  // namespace velorin
