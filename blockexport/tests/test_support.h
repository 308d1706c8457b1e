// Helpers of the blockexport tests: a scratch folder with subfolders, files
// in it, runs of programs in it, and blocks to export.
#pragma once

#include <string>
#include <vector>

#include "calibration.h"

// A fresh folder under the system's temporary folder, removed with its
// files when the object goes away.
struct scratch_folder {
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    // Path of a file in the folder ("sub/map.png" is fine).
    std::string path(const std::string& name) const;
    // Writes bytes to the named file, making its folders, and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string folder;
};

std::string read_file(const std::string& path);

struct command_run {
    int status = -1;  // exit status; -1 when it ended by a signal or did not start
    std::string output;
    std::string error_output;
};

// Runs a program (a path, or a name looked up on PATH) with the given
// arguments in working folder, standard input from the given bytes.
command_run run_command(const std::string& folder, const std::string& program,
                        const std::vector<std::string>& args, const std::string& input = "");

// True when a program of that name is found on PATH.
bool on_path(const std::string& program);

// The block text of a calibration, as a calibrator shows it.
std::string block_text(const calibration& c);

// The first 33 bytes of a PNG file: signature, IHDR with the size, bit
// depth and colour type, and a CRC that is not checked.
std::string png_header(unsigned width, unsigned height, int bit_depth = 8, int colour_type = 0);
