// The command line of blockview:
//   blockview [--image PATH] [--size WxH] [--step DEGREES] [--layers LIST]
//             [-o FILE] BLOCKFILE
//   blockview --help | --version
// Options take their value as the next argument or after "=" (--step=0.5,
// -oFILE is not accepted); "--" ends the options.
#pragma once

#include <string>

#include "map_size.h"
#include "svg.h"

namespace velorin {

struct blockview_options {
    std::string block_path;   // the coefficient file
    tooling::map_source map;  // --image and --size
    std::string output_path;  // empty: standard output
    double step = 0;            // degrees; 0 when --step is not given
    std::string step_text;      // --step as typed, for messages
    unsigned layers = all_layers;  // layer bits (svg.h) to draw
    bool help = false;
    bool version = false;
};

// Parses argv[1..argc-1]. Returns false with error set to one line (without
// the program name) on a usage error: unknown option, missing value, a size
// that is not two whole numbers 1..1073741824 joined by 'x', a step that is
// not a positive number of degrees up to 90, a layer list naming no layer
// or an unknown one, an empty file name, no block file or more than one.
//   "--size 1000x800" -> 1000, 800   "--size 1000" -> error
//   "--size 2000000000x10" -> error: above the limit of 2^30 pixels
//   "--step 0.25" -> 0.25            "--step -1" -> error
//   "--step 1e999" -> error: out of range
//   "--layers graticule,labels" -> layer_graticule | layer_labels
bool parse_blockview_options(int argc, const char* const* argv, blockview_options& options,
                             std::string& error);

// The text of --help.
extern const char* const blockview_usage;

}  // namespace velorin
