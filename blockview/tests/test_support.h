// Helpers of the blockview tests: runs of the built blockview program with
// arguments, over the tools' shared test support.
#pragma once

#include <string>
#include <vector>

#include "tool_support.h"  // testing/: scratch_folder, read_file, sample blocks

namespace velorin {

using blockview_run = command_run;

// Runs the built blockview with the given arguments in folder (its working
// folder), standard input empty.
blockview_run run_blockview(const scratch_folder& folder, const std::vector<std::string>& args);

}  // namespace velorin
