// How every program of the suite starts and ends.
#pragma once

// Exit statuses of every program of the suite: status_done,
// status_failed, status_usage.
#include "exit_status.h"

namespace velorin {

// What a program says about itself on its command line.
struct program_texts {
    const char* name;          // "conecal"
    const char* purpose;       // what it does, for --help: whole lines, each ending in "\n"
    const char* answers_file;  // the file of prepared answers in the examples: "answers.txt"
    // For a program with a second way to run (the converter's record mode):
    // its usage lines, each "       <name> ...\n", shown under the first, and
    // whole lines about it, shown before the manual page's name.
    const char* other_usage = nullptr;
    const char* other_help = nullptr;
};

// Runs a program's dialogue and ends the program as every program of the
// suite ends; returns nothing, it exits. Before the dialogue it makes sure
// that descriptors 0, 1 and 2 are open (a closed one gets a placeholder that
// cannot be used in its stream's direction, so that a file the program opens
// never becomes its standard output), and lets a write to a pipe whose reader
// went away, or past the file-size limit, fail with an error instead of
// killing the program.
//
// The command line: no arguments runs the dialogue; "--help" alone prints
// the usage on standard output and "--version" alone the program's name and
// the suite's version, each ending with status 0 (1 when the text could not
// be written). Anything else is a usage error: one line on standard error
// that says the program reads its answers from standard input, status 2.
[[noreturn]] void run_program(int argc, char** argv, const program_texts& texts,
                              int (*dialogue)());

// What run_program does before the dialogue, for a program that runs
// another way instead: names the program for its messages, makes sure that
// descriptors 0, 1 and 2 are open, and lets failed writes fail (see
// run_program).
void prepare_program(const char* name);

// Ends the program with the given status (the dialogue's, status_done or
// status_failed). When standard output is a console, first prints
// "\n \n Press Enter to continue \n" and waits for one character, so that a
// console window stays open until the last words are read. When anything
// written to standard output was lost, says so in one line on standard
// error, skips the pause and ends with status 1.
[[noreturn]] void end_program(int status);

// The end of a calibrator whose standard input ended before its file was
// written: a line end, then the end with status 1 and no pause.
[[noreturn]] void end_on_lost_input();

}  // namespace velorin
