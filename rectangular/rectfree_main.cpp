#include "program.h"
#include "rectfree.h"

using namespace velorin;
using namespace velorin::rectangular;

namespace {

const program_texts texts = {
    "rectfree",
    "Computes the calibration coefficients of a scanned map in a rectangular\n"
    "projection for Velorin: from three calibration points chosen anywhere on the\n"
    "map, each given by its latitude, longitude and pixel position. After two\n"
    "test loops it shows the coefficient block and writes it to a file whose name\n"
    "it asks for.\n",
    "answers.txt",
};

}  // namespace

int main(int argc, char** argv)
{
    run_program(argc, argv, texts, rectfree_dialogue);
}
