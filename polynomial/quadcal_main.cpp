#include "program.h"
#include "quadcal.h"

using namespace velorin;
using namespace velorin::polynomial;

namespace {

const program_texts texts = {
    "quadcal",
    "Computes the calibration coefficients of a scanned quadrant-type map for\n"
    "Velorin: from three pixel columns and three pixel rows, which span a 3 x 3\n"
    "pixel grid, and the WGS84 latitude and longitude of each of the nine grid\n"
    "points. After two test loops it shows the coefficient block and writes it to\n"
    "a file whose name it asks for.\n",
    "answers.txt",
};

}  // namespace

int main(int argc, char** argv)
{
    run_program(argc, argv, texts, quadcal_dialogue);
}
