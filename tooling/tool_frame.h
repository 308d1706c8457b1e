// The frame of every tool's main (blockview, lsqcal, blockexport, and the
// tools to come): the set-up before the work, --help and --version, the
// lines on standard error, and the end.
//
//   int main(int argc, char** argv)
//   {
//       return tooling::run_tool(argc, argv, {"blockexport", VERSION, usage},
//                                parse_export_options, export_block);
//   }
//
// Set-up: descriptors 0, 1 and 2 are made sure to be open (a closed one
// gets a placeholder that fails in its stream's direction, so that no
// file the tool opens becomes its standard output), and SIGPIPE and
// SIGXFSZ are ignored, so that a reader that went away or a file-size
// limit is a write error the tool reports in one line (status 1), not a
// signal that ends it silently.
// The command line goes to the tool's own reader; a refusal is one line
// "TOOL: MESSAGE (see TOOL --help)", status 2. --help writes the usage and
// --version "TOOL (Velorin map calibrators) VERSION" to standard output,
// status 0, or status 1 with one line when it could not be written
// (blockexport --help >/dev/full).
// Every line on standard error is "TOOL: MESSAGE" with the control
// characters of MESSAGE (a line end in a file name, an escape sequence)
// written as \xNN, so that it stays one line and reaches a terminal as
// text.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "exit_status.h"

namespace velorin::tooling {

// What a tool says about itself.
struct tool_identity {
    std::string_view name;     // "blockview"
    std::string_view version;  // the suite's version: "1.4.0"
    std::string_view usage;    // the text of --help, whole lines
};

// MESSAGE as it is written on one line: bytes below 0x20, 0x7F and the C1
// control characters (U+0080..U+009F in UTF-8, or such a byte that is not
// part of a UTF-8 character) as \xNN with upper-case hex digits; all else,
// UTF-8 or not, as it is.
//   "a\nb" -> "a\x0Ab"   "\x1b[31m" -> "\x1B[31m"   "K\xc3\xb6ln" -> unchanged
//   "\xc2\x9b" -> "\xC2\x9B"   "sc\xe4n" -> unchanged (a Latin-1 letter)
std::string one_line(std::string_view message);

// The tool's channel to the user while it works.
class tool_frame {
public:
    explicit tool_frame(const tool_identity& identity) : identity_(identity) {}

    const tool_identity& identity() const { return identity_; }

    // Writes "TOOL: MESSAGE" as one line on standard error.
    void say(std::string_view message) const;

    // Says message; returns status.
    int fail(int status, std::string_view message) const;

    // A command line the tool does not take: "TOOL: MESSAGE (see TOOL
    // --help)"; returns status_usage.
    int usage_error(std::string_view message) const;

    // Writes text to standard output, all of it; status_done, or
    // status_failed with "TOOL: standard output: cannot write: REASON".
    int deliver(std::string_view text) const;

private:
    tool_identity identity_;
};

// The set-up described above; run_tool calls it first.
void set_up_tool();

// The text of --version: "TOOL (Velorin map calibrators) VERSION\n".
std::string version_text(const tool_identity& identity);

// The whole frame: set-up, options read by parse (false with error set:
// a usage error), --help and --version answered, then work, whose status
// the tool ends with. Options has the members help and version, which
// parse sets. Memory running out anywhere in it is one line, status 1.
template <class Options>
int run_tool(int argc, char** argv, const tool_identity& identity,
             bool (*parse)(int, const char* const*, Options&, std::string&),
             int (*work)(const tool_frame&, const Options&))
{
    set_up_tool();
    tool_frame frame(identity);
    try {
        Options options;
        std::string error;
        if (!parse(argc, argv, options, error))
            return frame.usage_error(error);
        if (options.help)
            return frame.deliver(identity.usage);
        if (options.version)
            return frame.deliver(version_text(identity));
        return work(frame, options);
    } catch (const std::bad_alloc&) {
        return frame.fail(status_failed, "not enough memory");
    }
}

}  // namespace velorin::tooling
