// Composition of the block in the calibrator's storage. The text of each
// piece (widths, number format, spelled values) is block_format's and is
// tested with it; here: what lands in result_text, in which order, and that
// the storage is never overrun.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "block.h"
#include "calibrator_state.h"

namespace velorin {

namespace {

// Storage of the size the polynomial calibrators give their block.
constexpr std::size_t storage_size = 4096;
char storage[storage_size];

const char three_value_block[] =
    "                      C_X         : [ 1.0000000000E+02,  2.0000000000E+02,  0.0000000000E+00],\n"
    "                      C_Y         : [ 5.0000000000E+03, -4.0000000000E+02,  0.0000000000E+00],\n"
    "                      C_Long      : [-5.0000000000E-01,  5.0000000000E-03,  0.0000000000E+00],\n"
    "                      C_Lat       : [ 1.2500000000E+01, -2.5000000000E-03,  0.0000000000E+00],\n"
    "                      A           : 0.0,\n"
    "\n";

TEST(Block, ComposesTheThreeValueBlockByteForByte)
{
    const double c_x[] = {100, 200, 0}, c_y[] = {5000, -400, 0};
    const double c_long[] = {-0.5, 0.005, 0}, c_lat[] = {12.5, -0.0025, -0.0};
    std::strcpy(storage, "left over");
    block_begin(storage, storage_size);
    EXPECT_EQ(storage, result_text);
    EXPECT_STREQ("", result_text);
    block_append_vector("C_X", c_x, 3);
    block_append_vector("C_Y", c_y, 3);
    block_append_vector("C_Long", c_long, 3);
    block_append_vector("C_Lat", c_lat, 3);
    block_append_a(-0.0);
    EXPECT_STREQ(three_value_block, storage);
    EXPECT_EQ(422u, std::strlen(storage));
}

TEST(Block, BreaksANineValueVectorAfterTheThirdAndSixthValue)
{
    const double c_x[] = {100, 0, 0, 200, 0, 0, 0, 0, 0};
    block_begin(storage, storage_size);
    block_append_vector("C_X", c_x, 9);
    EXPECT_STREQ(
        "                      C_X         : [ 1.0000000000E+02,  0.0000000000E+00,  0.0000000000E+00,\n"
        "                                      2.0000000000E+02,  0.0000000000E+00,  0.0000000000E+00,\n"
        "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00],\n",
        storage);
}

// The value writer of the dialogue programs fills value_text.
TEST(Block, FormatsOneValueIntoValueText)
{
    format_block_value(-0.0);
    EXPECT_STREQ(" 0.0000000000E+00", value_text);
    format_block_value(-1e-100);
    EXPECT_STREQ("-1.0000000000E-100", value_text);
    format_block_value(NAN);
    EXPECT_STREQ("              NaN", value_text);
}

// The longest A line of any double, "-1" and 300 zeros and ".0", passes
// value_text and lands whole: 36 + 304 + 3 characters.
TEST(Block, TheLongestALineLandsWhole)
{
    block_begin(storage, storage_size);
    block_append_a(-1e300);
    std::size_t length = std::strlen(storage);
    EXPECT_EQ(36u + 304u + 3u, length);
    EXPECT_STREQ(".0,\n\n", storage + length - 5);
}

// Storage too small for the block gets its first size - 1 characters and
// the terminator; the byte after it is untouched.
TEST(Block, AFullStorageIsCutNotOverrun)
{
    char small[12];
    std::memset(small, '#', sizeof small);
    const double c_x[] = {100, 200, 0};
    block_begin(small, sizeof small - 1);
    block_append_vector("C_X", c_x, 3);
    block_append_a(0);
    EXPECT_STREQ("          ", small);  // 10 of the 22 blanks
    EXPECT_EQ('#', small[sizeof small - 1]);
}

}  // namespace

}  // namespace velorin
