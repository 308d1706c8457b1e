// The scanning of a tool's command line, the same in every tool: operands,
// "--" ending the options, --help and --version, options that take a value
// as the next argument or after "=" (--step=0.5, -o FILE; -oFILE is not
// taken), and options without a value. What each option means is the
// tool's own business: the scanner hands every option to the tool's reader
// in command-line order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"  // tooling::status_done and the others, for the tools

namespace velorin::tooling {

// The options a tool knows and its one operand.
struct command_syntax {
    std::vector<std::string_view> valued;  // take a value: "--image", "-o"
    std::vector<std::string_view> flags;   // take none: "--world"
    std::string operand;                   // what the operand is, for messages: "block file"
    bool operand_required = false;         // "no block file given" (not with --help, --version)
    bool empty_operand_refused = false;    // "the block file name is empty"
};

// What the scanner kept itself.
struct command_line {
    std::string operand;  // empty when none was given
    bool help = false;
    bool version = false;
};

// Called for each option in order with its name ("--step", "-o") and its
// value (empty for a flag); false with error set refuses the command line.
using option_reader =
    std::function<bool(const std::string& name, const std::string& value, std::string& error)>;

// Scans argv[1..argc-1]. False with error set to one line (without the
// program name) on the first fault, in command-line order:
//   "unknown option '--colour'"        also a flag given a value: "--world=1"
//   "option '--step' needs a value"    a valued option last, without "="
//   "more than one block file given ('a.txt', 'b.txt')"
//   "the block file name is empty"     with empty_operand_refused
//   "no block file given"              with operand_required
// "-" and "" are operands; anything after "--" is an operand.
bool scan_command_line(int argc, const char* const* argv, const command_syntax& syntax,
                       const option_reader& read_option, command_line& line, std::string& error);

}  // namespace velorin::tooling
