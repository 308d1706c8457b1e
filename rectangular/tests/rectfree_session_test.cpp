// Whole sessions of rectfree through the transcript harness. Every expected
// text is written out by hand from the dialogue, not taken from a run.
#include <gtest/gtest.h>
#include <string>

#include "block_check.h"
#include "session_texts.h"
#include "transcript.h"

namespace velorin::rectangular {

namespace {

using namespace session;

// Every expected dialogue begins with this banner, built by the shared banner helper from the
// program's two title lines.
const std::string box =
    banner("*   Coefficient Calculator for Rectangular Projection Type Maps   *\n"
           "*        (working with freely selected Calibration Points)        *\n");
// The four entries of one point; nothing is printed between them.
const std::string point_prompts = "Latitude  : Longitude :  ->X:  ->Y: ";
// All twelve point answers accepted with no refusal in between print exactly these three prompt
// groups.
const std::string all_point_prompts = point_prompts + point_prompts + point_prompts;

// Plays the rectfree program with the given text on standard input and returns what it printed,
// its status and the files it left.
transcript run(const std::string& input)
{
    return run_transcript(program_path("rectfree"), input);
}

TEST(RectfreeSession, WholeSessionOfTheThirdExample)
{
    // Besides the refused "47 60", the third point shows that "49 0 0" is taken as a latitude in
    // degrees, minutes and seconds, and "9,0" as a longitude with a comma for the decimal point.
    const std::string input =
        "48\n9\n100\n1100\n"
        "48\n10\n1100\n1100\n"
        "47 60\n49 0 0\n9,0\n200\n-900\n"  // one refused latitude
        "48 30\n9 30\n"                    // geo -> pixel
        "49 15\n8 0 18\n"                  // negative pixels, truncated toward zero
        "48\nE\n"                          // E at the longitude: no X and Y
        "650\n100\n"                       // pixel -> geo
        "-100\n2000\n"
        "100\ne\n"                         // E at Y: no position
        "no/such/folder/free.txt\n"
        "free.txt\n";
    // The bell and the repeated latitude prompt are the refusal of "47 60". An E ends a loop at
    // whichever prompt it comes, and the bad folder is answered with an error and the file prompt
    // again.
    const std::string expected =
        box + point_prompts + point_prompts + "Latitude  : \aLatitude  : Longitude :  ->X:  ->Y: "
        + loops_start
        // 48.5·100 + (9.5·1000 − 13700) = 650; 9.5·0 + (48.5·(−2000) + 97100) = 100
        + geo_pass("650", "100")
        // 4925 + (8005 − 13700) = −770 and −98500 + 97100 = −1400, each plus
        // 0.5 truncated toward zero
        + geo_pass("-769", "-1399")
        + geo_prompts
        + pixel_heading
        + pixel_pass(position("48.500000", dms("48", "30", "0.00", "N"), "9.500000",
                              dms("9", "30", "0.00", "E")))
        // 2000·5e-5 + (−100·0.001 + 8.845) = 8.845; 2000·(−0.0005) + 48.55 = 47.55
        + pixel_pass(position("47.550000", dms("47", "33", "0.00", "N"), "8.845000",
                              dms("8", "50", "42.00", "E")))
        + pixel_prompts
        + result_shown(third_example_block) + "Error creating output file!\n" + file_prompt;
    // Checks the dialogue against expected and the file free.txt against the third example's
    // block.
    expect_whole_session(run(input), expected, "free.txt", third_example_block);
}

TEST(RectfreeSession, ExitAnswersDuringPointEntryAreTakenAsZero)
{
    // The E answers stand for zero, so the points are (0, 0) at (0, 1000), (0, 1) at (1000, 1000)
    // and (1, 0) at (0, 0). That gives X = 1000·longitude and Y = 1000 − 1000·latitude, and 0°30′
    // for both gives 500 and 500.
    const std::string input =
        "e\nE\nE\n1000\n"        // (0, 0) at (0, 1000)
        "0\n1\n1000\n1000\n"     // (0, 1) at (1000, 1000)
        "1\nExit\n0\nE\n"        // (1, 0) at (0, 0)
        "0 30\n0 30\nE\n"        // the loops start with the flag cleared
        "E\n"
        "zero.txt\n";
    const std::string& block = zero_entries_block;
    // The E at the next latitude ends the first loop, and the E at X ends the second, each after
    // its prompt.
    const std::string expected = box + all_point_prompts + loops_start
                                 + geo_pass("500", "500") + "\nLatitude  : " + pixel_heading
                                 + "\nX: " + result_shown(block);
    expect_whole_session(run(input), expected, "zero.txt", block);
}

// The name labels the case in failure output through SCOPED_TRACE.
struct failure_case {
    const char* name;
    std::string input;
};

TEST(RectfreeSession, PointsOnOneLineEndWithTheMessageAndNoFile)
{
    // The answers after the third point in the first two cases are never asked for, because the
    // dialogue stops with no_solution.
    const failure_case cases[] = {
        {"three points with one latitude",
         "48\n9\n100\n1100\n48\n10\n1100\n1100\n48\n11\n2100\n1100\nE\nE\nx.txt\n"},
        {"three points with one longitude",
         "48\n9\n100\n1100\n49\n9\n100\n100\n50\n9\n100\n-900\nE\nE\nx.txt\n"},
        {"two equal points", "48\n9\n100\n1100\n48\n9\n100\n1100\n49\n10\n1100\n100\n"},
        {"equal longitudes of a rectangle's corners",
         "48\n9\n100\n1100\n48\n9\n1100\n1100\n49\n9\n100\n100\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_stopped_session(run(c.input), box + all_point_prompts + no_solution);
    }
}

TEST(RectfreeSession, EndOfInputDuringPointEntryEndsWithStatusOne)
{
    // At the end of input the open prompt's line is ended with a line end. In the third case the
    // "49" with no line end is still taken as the latitude, so the program stops at the longitude
    // prompt.
    const struct {
        const char* name;
        std::string input;
        std::string output;
    } cases[] = {
        {"nothing at all", "", box + "Latitude  : \n"},
        {"after a point's X", "48\n9\n100\n", box + point_prompts + "\n"},
        {"in the middle of the third point", "48\n9\n100\n1100\n48\n10\n1100\n1100\n49",
         box + point_prompts + point_prompts + "Latitude  : Longitude : \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_stopped_session(run(c.input), c.output);
    }
}

}  // namespace

}  // namespace velorin::rectangular
