#include "conecal.h"
#include "program.h"

using namespace velorin;
using namespace velorin::polynomial;

namespace {

const program_texts texts = {
    "conecal",
    "Computes the calibration coefficients of a scanned map in a cone projection\n"
    "for Velorin: from three latitudes and three longitudes, which span a 3 x 3\n"
    "grid, and the pixel position of each of the nine grid points read off the\n"
    "map. After two test loops it shows the coefficient block and writes it to a\n"
    "file whose name it asks for.\n",
    "answers.txt",
};

}  // namespace

int main(int argc, char** argv)
{
    run_program(argc, argv, texts, conecal_dialogue);
}
