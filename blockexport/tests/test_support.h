// Helpers of the blockexport tests: a scratch folder with subfolders, files
// in it, runs of programs in it, and blocks to export.
#pragma once

#include <string>
#include <vector>

#include "calibration.h"
#include "tool_support.h"  // testing/: scratch_folder, run_command, read_file

namespace velorin {

// The block text of a calibration, as a calibrator shows it.
std::string block_text(const calibration& c);

// The first 33 bytes of a PNG file: signature, IHDR with the size, bit
// depth and colour type, and a CRC that is not checked.
std::string png_header(unsigned width, unsigned height, int bit_depth = 8, int colour_type = 0);

}  // namespace velorin
