/*
 * Starts ed50conv. A first argument of --records hands the remaining arguments to the record
 * filter and exits with its status; anything else runs the interactive dialogue through the shared
 * program runner.
 */
#include <cstdlib>
#include <cstring>

#include "ed50.h"
#include "program.h"
#include "records.h"

using namespace velorin;

namespace {

program_texts texts()
{
    program_texts made = {
        "ed50conv",
        "Converts positions on the ED50 datum to WGS84, as Velorin takes them: it\n"
        "asks for an ED50 latitude and longitude in degrees, minutes and seconds and\n"
        "shows the WGS84 position, one position after the other, until the answer E.\n",
        "positions.txt",
    };
    // The record mode's usage and help lines join the texts that the program runner shows.
    made.other_usage = records_usage;
    made.other_help = records_help;
    return made;
}

}  // namespace

int main(int argc, char** argv)
{
    // The record mode is a filter of data files, not a dialogue.
    if (argc >= 2 && std::strcmp(argv[1], "--records") == 0) {
        prepare_program("ed50conv");
        // Passing argc - 2 and argv + 2 drops the program name and --records.
        std::exit(ed50conv_records(argc - 2, argv + 2));
    }
    run_program(argc, argv, texts(), ed50conv_dialogue);
}
