// Whole sessions of rectcal through the transcript harness. Every expected
// text is written out by hand from the dialogue, not taken from a run.
#include <gtest/gtest.h>
#include <string>

#include "block_check.h"
#include "session_texts.h"
#include "transcript.h"

namespace velorin::rectangular {

namespace {

using namespace session;

const std::string box =
    banner("*   Coefficient Calculator for Rectangular Projection Type Maps   *\n"
           "*           (working with Standard Calibration Points)            *\n");
const std::string rectangle_prompts =
    "Latitude (bottom)  : Latitude (top)     : \nLongitude (left)   : Longitude (right)  : ";

// The corner entry of one point: its heading and position, then X and Y.
std::string corner(const std::string& shown_position)
{
    return "\nPixel Coordinates for " + shown_position + "\n ->X:  ->Y: ";
}

// Positions that the sessions show.
const std::string p48_9 =
    position("48.000000", dms("48", "0", "0.00", "N"), "9.000000", dms("9", "0", "0.00", "E"));
const std::string p48_10 =
    position("48.000000", dms("48", "0", "0.00", "N"), "10.000000", dms("10", "0", "0.00", "E"));
const std::string p49_9 =
    position("49.000000", dms("49", "0", "0.00", "N"), "9.000000", dms("9", "0", "0.00", "E"));
const std::string p49_10 =
    position("49.000000", dms("49", "0", "0.00", "N"), "10.000000", dms("10", "0", "0.00", "E"));

transcript run(const std::string& input)
{
    return run_transcript(program_path("rectcal"), input);
}

TEST(RectcalSession, WholeSessionOfTheWorkedExample)
{
    const std::string input =
        "48\n49\n9\n10\n"          // the rectangle
        "abc\n100\n1100\n"         // bottom-left, after one refused X
        "1100\n1100\n"             // bottom-right
        "100\n100\n"               // top-left
        "48 30\n9 30\n"            // geo -> pixel: the middle of the map
        "49 6 3\n8 51\n"           // north-west of the map: negative X
        "E\n"
        "600\n600\n"               // pixel -> geo: back to the middle
        "-100\n2000\n"
        "e\n"
        "map.txt\n";
    const std::string expected =
        box + rectangle_prompts
        + "\nPixel Coordinates for " + p48_9 + "\n ->X: \a\n ->X:  ->Y: "
        + corner(p48_10) + corner(p49_9)
        + loops_start
        + geo_pass("600", "600")
        // X: 8.85·1000 − 8900 = −50, plus 0.5 truncated toward zero: −49.
        // Y: 49.100833…·(−1000) + 49100 = −0.83…, plus 0.5 truncated: 0.
        + geo_pass("-49", "0")
        + "\nLatitude  : "
        + pixel_heading
        + pixel_pass(position("48.500000", dms("48", "30", "0.00", "N"), "9.500000",
                              dms("9", "30", "0.00", "E")))
        // −100·0.001 + 8.9 = 8.8 and 2000·(−0.001) + 49.1 = 47.1
        + pixel_pass(position("47.100000", dms("47", "6", "0.00", "N"), "8.800000",
                              dms("8", "48", "0.00", "E")))
        + "\nX: "
        + result_shown(example_block);
    expect_whole_session(run(input), expected, "map.txt", example_block);
}

TEST(RectcalSession, ExitAnswersDuringCalibrationAreTakenAsZero)
{
    const std::string input =
        "E\n1\ne\n1\n"           // bottom 0 (E), top 1, left 0 (e), right 1
        "E\n1000\n"              // bottom-left (0, 0) at (0, 1000)
        "1000\n1000\n"           // bottom-right (0, 1) at (1000, 1000)
        "0\nExit\n"              // top-left (1, 0) at (0, 0)
        "0 30\n0 30\nE\n"        // the loops start with the flag cleared
        "E\n"
        "zero.txt\n";
    const std::string p0_0 =
        position("0.000000", dms("0", "0", "0.00", "N"), "0.000000", dms("0", "0", "0.00", "E"));
    const std::string p0_1 =
        position("0.000000", dms("0", "0", "0.00", "N"), "1.000000", dms("1", "0", "0.00", "E"));
    const std::string p1_0 =
        position("1.000000", dms("1", "0", "0.00", "N"), "0.000000", dms("0", "0", "0.00", "E"));
    const std::string& block = zero_entries_block;
    const std::string expected = box + rectangle_prompts + corner(p0_0) + corner(p0_1)
                                 + corner(p1_0) + loops_start + geo_pass("500", "500")
                                 + "\nLatitude  : " + pixel_heading + "\nX: "
                                 + result_shown(block);
    expect_whole_session(run(input), expected, "zero.txt", block);
}

struct failure_case {
    const char* name;
    std::string input;
    std::string output;
};

TEST(RectcalSession, UnsolvableSystemsEndWithTheMessageAndNoFile)
{
    const failure_case cases[] = {
        {"equal left and right longitudes: system 1",
         "48\n49\n9\n9\n100\n1100\n1100\n1100\n100\n100\nE\nE\nx.txt\n",
         box + rectangle_prompts + corner(p48_9) + corner(p48_9) + corner(p49_9)
             + no_solution},
        {"equal bottom and top latitudes: system 2",
         "48\n48\n9\n10\n100\n1100\n1100\n1100\n100\n100\nE\nE\nx.txt\n",
         box + rectangle_prompts + corner(p48_9) + corner(p48_10) + corner(p48_9)
             + no_solution},
        {"a single point for all three corners",
         "49\n49\n10\n10\n1\n2\n3\n4\n5\n6\n",
         box + rectangle_prompts + corner(p49_10) + corner(p49_10) + corner(p49_10)
             + no_solution},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_stopped_session(run(c.input), c.output);
    }
}

TEST(RectcalSession, EndOfInputDuringCalibrationEndsWithStatusOne)
{
    const failure_case cases[] = {
        {"nothing at all", "", box + "Latitude (bottom)  : \n"},
        {"after the left longitude", "48\n49\n9\n",
         box + rectangle_prompts + "\n"},
        {"after a corner's X, last line without line end", "48\n49\n9\n10\n100",
         box + rectangle_prompts + corner(p48_9) + "\n"},
        {"in the test loop", "48\n49\n9\n10\n100\n1100\n1100\n1100\n100\n100\n",
         box + rectangle_prompts + corner(p48_9) + corner(p48_10) + corner(p49_9)
             + loops_start + "\nLatitude  : \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_stopped_session(run(c.input), c.output);
    }
}

}  // namespace

}  // namespace velorin::rectangular
