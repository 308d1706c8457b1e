#include "program.h"
#include "rectcal.h"

using namespace velorin;
using namespace velorin::rectangular;

namespace {

const program_texts texts = {
    "rectcal",
    "Computes the calibration coefficients of a scanned map in a rectangular\n"
    "projection for Velorin: from the bottom and top latitude and the left and\n"
    "right longitude of a rectangle, and the pixel position of its bottom-left,\n"
    "bottom-right and top-left corners. After two test loops it shows the\n"
    "coefficient block and writes it to a file whose name it asks for.\n",
    "answers.txt",
};

}  // namespace

int main(int argc, char** argv)
{
    run_program(argc, argv, texts, rectcal_dialogue);
}
