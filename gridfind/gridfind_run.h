// One run of gridfind on an image held in memory: everything the program
// decides, as values, before anything is written. The program and the
// engine's library both run it, so that they cannot answer differently.
#pragma once

#include <string>
#include <vector>

#include "finder.h"
#include "gridfind_options.h"

namespace velorin::gridfind {

struct run_outcome {
    int status = 0;  // 0 done, 1 failed
    // Lines for standard error, each without "gridfind: ", when the run
    // failed; nothing else is written then.
    std::vector<std::string> errors;
    std::string points;  // the point lines, for -o or standard output
    std::string report;  // the report asked for with --report, else empty
};

// The starts of a request from the text of the start points, named
// options.points_path ("-": "standard input") in the messages. False with
// the lines for standard error in errors.
bool starts_from_text(const options& options, const std::string& points_text,
                      find_request& request, std::vector<std::string>& errors);

// Runs the finder on the request (its starts or its block set), with the
// step of the options; options.image_path names the image in the output
// and the messages. Writes nothing.
run_outcome run_gridfind(const options& options, find_request request, const image_view& image);

}  // namespace velorin::gridfind
