// The blocks that rectcal and rectfree write for calibrations worked out by
// hand, in one table: each row a program, its calibration entries and the
// block it must show once and write (CR LF) to its file, or none where the
// calibration must stop as after an unsolvable system.
#include <gtest/gtest.h>
#include <string>

#include "block_check.h"
#include "session_texts.h"
#include "transcript.h"

namespace velorin::rectangular {

namespace {

using namespace session;

// The rectangle 48..49 / 9..10 for rectcal.
const std::string rectangle = "48\n49\n9\n10\n";

// Three other points of the worked example's map, for rectfree.
const std::string point_a = "48 15\n9 30\n600\n850\n";  // (48.25, 9.5)
const std::string point_b = "48 45\n9 15\n350\n350\n";  // (48.75, 9.25)
const std::string point_c = "48 30\n9 45\n850\n600\n";  // (48.5, 9.75)

// Top-left at (200, 100): C_X[2] = 100 and C_X[0] = -8900 - 4800; the
// longitude takes the general branch, D = 1000/100 - 0/(-1000) = 10.
const std::string leaning_block =
    vector_line("C_X", "-1.3700000000E+04", " 1.0000000000E+03", " 1.0000000000E+02")
    + vector_line("C_Y", " 4.9100000000E+04", "-1.0000000000E+03", " 0.0000000000E+00")
    + vector_line("C_Long", " 8.7900000000E+00", " 1.0000000000E-03", " 1.0000000000E-04")
    + vector_line("C_Lat", " 4.9100000000E+01", "-1.0000000000E-03", " 0.0000000000E+00")
    + a_line("-5.7");  // atan(100 / -1000)

// rectcal with the pixels of rectfree's third example: the same vectors,
// A from the left edge: atan(100 / -2000), about -2.86 degrees.
const std::string left_edge_block =
    vector_line("C_X", "-1.3700000000E+04", " 1.0000000000E+03", " 1.0000000000E+02")
    + vector_line("C_Y", " 9.7100000000E+04", "-2.0000000000E+03", " 0.0000000000E+00")
    + vector_line("C_Long", " 8.8450000000E+00", " 1.0000000000E-03", " 5.0000000000E-05")
    + vector_line("C_Lat", " 4.8550000000E+01", "-5.0000000000E-04", " 0.0000000000E+00")
    + a_line("-2.9");

// Marks a calibration that stops: the failure message is the last output,
// no test loop runs, no block is shown, no file written, status 1.
const std::string stops;

struct block_case {
    const char* name;
    const char* program;
    std::string entries;
    const std::string& block;
};

const block_case block_cases[] = {
    {"the worked example", "rectcal", rectangle + "100\n1100\n1100\n1100\n100\n100\n",
     example_block},
    {"leaning left edge", "rectcal", rectangle + "100\n1100\n1100\n1100\n200\n100\n",
     leaning_block},
    {"the pixels of rectfree's third example", "rectcal",
     rectangle + "100\n1100\n1100\n1100\n200\n-900\n", left_edge_block},
    // Bottom 49 north of top 48, the same map: system 2 gives C_X[2] as
    // 0 / -1 = -0, which takes the special branch of the inversion.
    {"bottom north of top", "rectcal", "49\n48\n9\n10\n100\n100\n1100\n100\n100\n1100\n",
     example_block},
    // Left 10 east of right 9: system 4 gives C_Y[2] = -0 the same way.
    {"left east of right", "rectcal", "48\n49\n10\n9\n1100\n1100\n100\n1100\n1100\n100\n",
     example_block},
    // Every system solves, but the inversion divides by zero, so C_Long or
    // C_Lat (and in the third case A) would hold Inf or NaN. Y2 = Y0 makes
    // C_Y[1] = 0: the longitude's D is 0/0, the latitude divides 1 by
    // C_Y[1] = 0.
    {"top-left right of bottom-left on its row", "rectcal",
     rectangle + "100\n1100\n1100\n1100\n200\n1100\n", stops},
    {"top-left left of bottom-left on its row", "rectcal",
     rectangle + "100\n1100\n1100\n1100\n0\n1100\n", stops},
    // And X2 = X0: A = atan(0 / 0) is NaN too.
    {"top-left on the pixel of bottom-left", "rectcal",
     rectangle + "100\n1100\n1100\n1100\n100\n1100\n", stops},
    // X1 = X0 and X2 = X0 make C_X[1] = C_X[2] = 0: C_X says nothing about
    // the position, the inversion divides by zero.
    {"bottom-right X equal to bottom-left X", "rectcal",
     rectangle + "100\n1100\n100\n1200\n100\n100\n", stops},

    {"the corners of the worked example give rectcal's block", "rectfree",
     "48\n9\n100\n1100\n48\n10\n1100\n1100\n49\n9\n100\n100\n", example_block},
    // The order of entry does not change the coefficients.
    {"three other points of the same map", "rectfree", point_a + point_b + point_c,
     example_block},
    {"the same points in another order", "rectfree", point_c + point_a + point_b,
     example_block},
    {"the same points in a third order", "rectfree", point_b + point_c + point_a,
     example_block},
    {"leaning map takes A from C_X", "rectfree",
     "48\n9\n100\n1100\n48\n10\n1100\n1100\n49\n9\n200\n-900\n", third_example_block},
    // C_X = (-4700, 0, 100): A = atan(-100 / 0) is -90, but the longitude's
    // D is 0/100 - 0/(-1000) = 0, so C_Long divides by zero.
    {"pixel X independent of longitude", "rectfree",
     "48\n9\n100\n1100\n48\n10\n100\n1100\n49\n9\n200\n100\n", stops},
    // The first two points on pixel (100, 1100), the third straight above:
    // C_X = (100, 0, 0), so A = atan(-0 / 0) is NaN and the inversion
    // divides by zero.
    {"two points on one pixel", "rectfree",
     "48\n9\n100\n1100\n48\n10\n100\n1100\n49\n9\n100\n100\n", stops},
};

// Runs each calibration from its entries, leaves both loops at once and
// names block.txt.
TEST(RectangularBlocks, WorkedCalibrations)
{
    for (const block_case& c : block_cases) {
        SCOPED_TRACE(std::string(c.program) + ": " + c.name);
        transcript t =
            run_transcript(program_path(c.program), c.entries + "E\nE\nblock.txt\n");
        std::size_t at = t.output.find(result_heading);
        std::string shown = at == std::string::npos ? t.output : t.output.substr(at);
        std::string file = t.files.count("block.txt") ? t.files.at("block.txt") : "(no file)";
        if (&c.block != &stops) {
            EXPECT_EQ(result_shown(c.block), shown);
            EXPECT_EQ(file_bytes(c.block), file);
            EXPECT_EQ(0, t.status);
            continue;
        }
        EXPECT_EQ(std::string::npos, shown.find("Exit Loops"));
        EXPECT_EQ(std::string::npos, shown.find("Result:"));
        EXPECT_EQ("(no file)", file);
        EXPECT_EQ(1, t.status);
        ASSERT_GE(shown.size(), no_solution.size());
        EXPECT_EQ(no_solution, shown.substr(shown.size() - no_solution.size()));
    }
}

}  // namespace

}  // namespace velorin::rectangular
