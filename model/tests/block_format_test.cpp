// The text of the coefficient block, piece by piece and whole.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "block_format.h"

namespace velorin {

namespace {

// The three-value example block: C_X = (100, 200, 0), C_Y = (5000, -400,
// 0), C_Long = (-0.5, 0.005, 0), C_Lat = (12.5, -0.0025, 0), A = 0; 422
// bytes, six of them line ends.
const char three_value_block[] =
    "                      C_X         : [ 1.0000000000E+02,  2.0000000000E+02,  0.0000000000E+00],\n"
    "                      C_Y         : [ 5.0000000000E+03, -4.0000000000E+02,  0.0000000000E+00],\n"
    "                      C_Long      : [-5.0000000000E-01,  5.0000000000E-03,  0.0000000000E+00],\n"
    "                      C_Lat       : [ 1.2500000000E+01, -2.5000000000E-03,  0.0000000000E+00],\n"
    "                      A           : 0.0,\n"
    "\n";

// Builds the calibration behind three_value_block. The last latitude term and A are negative zero,
// and the block must still print both as a plain zero with no minus sign.
calibration three_value_calibration()
{
    calibration c;
    c.terms = affine_terms;
    const double x[] = {100, 200, 0}, y[] = {5000, -400, 0};
    const double lon[] = {-0.5, 0.005, 0}, lat[] = {12.5, -0.0025, -0.0};
    for (int i = 0; i < 3; ++i) {
        c.c_x[i] = x[i];
        c.c_y[i] = y[i];
        c.c_long[i] = lon[i];
        c.c_lat[i] = lat[i];
    }
    c.a = -0.0;
    return c;
}

// Each of the four vector lines has 37 + 3 * 17 + 2 * 2 + 3 = 95 bytes, and the A line has 36 + 3
// + 3 = 42, so 380 + 42 gives 422.
TEST(BlockFormat, TheThreeValueBlockByteForByte)
{
    std::string block = format_block(three_value_calibration());
    EXPECT_EQ(three_value_block, block);
    EXPECT_EQ(422u, block.size());
}

// With nine values, each vector takes three lines of three values. The default order matches
// pixel_first; geo_first moves C_Long and C_Lat ahead of C_X and C_Y, and A stays last either way.
TEST(BlockFormat, NineValuesTakeThreeLinesAndQuadcalWritesGeoFirst)
{
    calibration c;
    c.terms = biquad_terms;
    c.c_x[0] = 100, c.c_x[3] = 200;
    c.c_y[8] = -1;
    c.c_long[0] = 9.5;
    c.c_lat[4] = 1e-100;
    c.a = 12.94;
    const std::string zeros = " 0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00";
    // Continuation lines start with 37 blanks, the width of the key text, so their values line up
    // under those of the first line.
    const std::string blanks(37, ' ');
    const std::string x =
        "                      C_X         : [ 1.0000000000E+02,  0.0000000000E+00,  0.0000000000E+00,\n"
        + blanks + " 2.0000000000E+02,  0.0000000000E+00,  0.0000000000E+00,\n" + blanks + zeros
        + "],\n";
    const std::string y = "                      C_Y         : [" + zeros + ",\n" + blanks + zeros
                          + ",\n" + blanks
                          + " 0.0000000000E+00,  0.0000000000E+00, -1.0000000000E+00],\n";
    const std::string lon =
        "                      C_Long      : [ 9.5000000000E+00,  0.0000000000E+00,  0.0000000000E+00,\n"
        + blanks + zeros + ",\n" + blanks + zeros + "],\n";
    // 1e-100 fills all 17 places with no leading blank, so only the single space of the separator
    // stands before it.
    const std::string lat =
        "                      C_Lat       : [" + zeros + ",\n" + blanks
        + " 0.0000000000E+00, 1.0000000000E-100,  0.0000000000E+00,\n" + blanks + zeros + "],\n";
    // 12.94 is written with one decimal, as 12.9.
    const std::string a = "                      A           : 12.9,\n\n";
    EXPECT_EQ(x + y + lon + lat + a, format_block(c));
    EXPECT_EQ(x + y + lon + lat + a, format_block(c, key_order::pixel_first));
    EXPECT_EQ(lon + lat + x + y + a, format_block(c, key_order::geo_first));
    // format_vector on its own gives the same three lines as the C_X part of the block.
    EXPECT_EQ(x, format_vector(key_c_x, c.c_x, biquad_terms));
}

// Each value takes 17 places, right-aligned, and the return is the length of its text. Zero keeps
// no minus sign and NaN none either, while infinities keep theirs.
TEST(BlockFormat, ValuesPadToSeventeenAndSpellValuesThatAreNotFinite)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {100, " 1.0000000000E+02"},
        {0.0, " 0.0000000000E+00"},
        {-0.0, " 0.0000000000E+00"},
        {-400, "-4.0000000000E+02"},
        {1e-100, "1.0000000000E-100"},
        {-1e-100, "-1.0000000000E-100"},
        {INFINITY, "              Inf"},
        {-INFINITY, "             -Inf"},
        {NAN, "              NaN"},
        {-NAN, "              NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char out[40];
        EXPECT_EQ(static_cast<int>(std::strlen(c.text)), write_block_value(out, sizeof out, c.value));
        EXPECT_STREQ(c.text, out);
    }
}

// A is written with one decimal and no padding: 8.5904 gives 8.6, -5.71 gives -5.7, and negative
// zero gives 0.0.
TEST(BlockFormat, TheALineHasOneDecimalAndSpellsValuesThatAreNotFinite)
{
    const struct {
        double a;
        const char* line;
    } cases[] = {
        {-0.0, "                      A           : 0.0,\n\n"},
        {8.5904, "                      A           : 8.6,\n\n"},
        {-5.71, "                      A           : -5.7,\n\n"},
        {NAN, "                      A           : NaN,\n\n"},
        {-INFINITY, "                      A           : -Inf,\n\n"},
    };
    for (const auto& c : cases) {
        char out[80];
        write_a_line(out, sizeof out, c.a);
        EXPECT_STREQ(c.line, out);
    }
    // "-1" and 300 zeros, ".0": a line of 36 + 304 + 3 characters, whole in
    // the string form.
    calibration huge = three_value_calibration();
    huge.a = -1e300;
    std::string block = format_block(huge);
    EXPECT_EQ(std::string(22, ' ') + "C_X         : [", block.substr(0, 37));
    // The A line starts 22 blanks before its key, so the search steps back from "A  " to take in
    // the indent.
    const std::string a_line = block.substr(block.find("A  ") - 22);
    EXPECT_EQ(36u + 304u + 3u, a_line.size());
    EXPECT_EQ(".0,\n\n", a_line.substr(a_line.size() - 5));
}

// A separator follows each value. After the last value it is a closing bracket, a comma and a line
// end; after indexes 2 and 5 of nine values it is a comma, a line end and 37 blanks; otherwise it
// is a comma and a space.
TEST(BlockFormat, KeyTextsAndSeparators)
{
    char out[40];
    EXPECT_EQ(key_text_width, write_key_text(out, sizeof out, key_c_long));
    EXPECT_STREQ("                      C_Long      : [", out);
    EXPECT_STREQ(", ", value_separator(0, 3));
    EXPECT_STREQ("],\n", value_separator(2, 3));
    EXPECT_STREQ(", ", value_separator(1, 9));
    EXPECT_EQ(",\n" + std::string(37, ' '), value_separator(2, 9));
    EXPECT_EQ(",\n" + std::string(37, ' '), value_separator(5, 9));
    EXPECT_STREQ(", ", value_separator(6, 9));
    EXPECT_STREQ("],\n", value_separator(8, 9));
}

// A short buffer gets only as many characters as fit before the terminator: 5 for size 6, none for
// size 1. The return is still the full length (17, 42, 37), and a null buffer of size 0 only
// measures.
TEST(BlockFormat, AShortBufferIsCutNotOverrun)
{
    char out[8] = "xxxxxxx";
    EXPECT_EQ(17, write_block_value(out, 6, 100));
    EXPECT_STREQ(" 1.00", out);
    EXPECT_EQ(40 + 2, write_a_line(out, 1, 0));  // 40 characters and two line ends
    EXPECT_STREQ("", out);
    EXPECT_EQ(37, write_key_text(nullptr, 0, key_c_x));
}

}  // namespace

}  // namespace velorin
