#include "ed50.h"
#include "program.h"

namespace {

const program_texts texts = {
    "ed50conv",
    "Converts positions on the ED50 datum to WGS84, as Velorin takes them: it\n"
    "asks for an ED50 latitude and longitude in degrees, minutes and seconds and\n"
    "shows the WGS84 position, one position after the other, until the answer E.\n",
    "positions.txt",
};

}  // namespace

int main(int argc, char** argv)
{
    run_program(argc, argv, texts, ed50conv_dialogue);
}
