// Process-wide state of the console routines. Every variable lives from
// program start to program end and is defined in console_state.cpp; the
// library asks no program to define anything. The other state of the
// console, the standard-input and standard-output buffers, is private to
// the input reader (input.cpp) and the output writer (output.cpp), which
// alone read and write them.
#pragma once

namespace velorin {

// Raised by read_pixel and read_angle when a line begins with "E" or "e";
// they never clear it. Each dialogue loop clears it before its first prompt
// and tests it after its entries.
extern bool exit_requested;

// Raised by read_pixel and read_angle (and by the file-name prompt) when
// standard input has ended; never cleared. Distinct from exit_requested:
// the converter treats it like an exit answer, a calibrator ends at once.
extern bool input_ended;

// Name of the running program, for the one-line message on standard error
// when standard output could not be written; set by run_program.
extern const char* program_name;

}  // namespace velorin
