// Reading coefficient files: the calibrators' blocks in both line-end
// conventions and key orders, and the refusal of malformed files.
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "block_file.h"
#include "block_format.h"
#include "tool_support.h"  // testing/: linear_nine_value_file

namespace velorin {

namespace {

// The three-value example block as a calibrator writes it to a file.
const char three_value_file[] =
    "                      C_X         : [ 1.0000000000E+02,  2.0000000000E+02,  0.0000000000E+00],\r\n"
    "                      C_Y         : [ 5.0000000000E+03, -4.0000000000E+02,  0.0000000000E+00],\r\n"
    "                      C_Long      : [-5.0000000000E-01,  5.0000000000E-03,  0.0000000000E+00],\r\n"
    "                      C_Lat       : [ 1.2500000000E+01, -2.5000000000E-03,  0.0000000000E+00],\r\n"
    "                      A           : 0.0,\r\n"
    "\r\n";

// A cone-calibrator block around the nine-value example vector
// (100, 0, 0, 200, 0, 0, 0, 0, 0); the other vectors count 1..9 so that
// each index is told apart.
const char nine_value_file[] =
    "                      C_X         : [ 1.0000000000E+02,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      2.0000000000E+02,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00],\r\n"
    "                      C_Y         : [ 1.0000000000E+00,  2.0000000000E+00,  3.0000000000E+00,\r\n"
    "                                      4.0000000000E+00,  5.0000000000E+00,  6.0000000000E+00,\r\n"
    "                                      7.0000000000E+00,  8.0000000000E+00,  9.0000000000E+00],\r\n"
    "                      C_Long      : [-1.0000000000E+00, -2.0000000000E+00, -3.0000000000E+00,\r\n"
    "                                     -4.0000000000E+00, -5.0000000000E+00, -6.0000000000E+00,\r\n"
    "                                     -7.0000000000E+00, -8.0000000000E+00, -9.0000000000E+00],\r\n"
    "                      C_Lat       : [1.0000000000E-100, -1.0000000000E-100,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  1.2345678901E+02],\r\n"
    "                      A           : -5.7,\r\n"
    "\r\n";

// Drops every CR byte, turning the CR LF files into their LF form so both line-end conventions can
// be checked from one literal.
std::string without_cr(const std::string& text)
{
    std::string out;
    for (char ch : text)
        if (ch != '\r')
            out += ch;
    return out;
}

// Compares with exact equality, not a tolerance, so a parsed value must be the same double the
// compiler makes from the decimal literal. The index in the message shows which coefficient
// differs.
void expect_values(const double* expected, const double* actual, int count)
{
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(expected[i], actual[i]) << "index " << i;
}

// Each of the four vectors and A is checked value by value. The values are chosen to be distinct,
// so a vector read into the wrong field or a shifted index would show.
TEST(BlockFile, ReadsTheThreeValueExampleWithEitherLineEnd)
{
    // The same block is parsed twice, first with CR LF line ends and then with LF only; both must
    // give the same calibration.
    for (const std::string& text : {std::string(three_value_file), without_cr(three_value_file)}) {
        calibration c;
        std::string error;
        ASSERT_TRUE(parse_block(text, "cal.txt", c, error)) << error;
        EXPECT_EQ(3, c.terms);
        const double x[] = {100, 200, 0}, y[] = {5000, -400, 0};
        const double lon[] = {-0.5, 0.005, 0}, lat[] = {12.5, -0.0025, 0};
        expect_values(x, c.c_x, 3);
        expect_values(y, c.c_y, 3);
        expect_values(lon, c.c_long, 3);
        expect_values(lat, c.c_lat, 3);
        EXPECT_EQ(0.0, c.a);
    }
}

// Each vector spans three lines, so the parser must carry the count past line breaks inside the
// brackets. The 1e-100 values check that small exponents survive.
TEST(BlockFile, ReadsANineValueBlockOverThreeLinesPerVector)
{
    calibration c;
    std::string error;
    ASSERT_TRUE(parse_block(nine_value_file, "cone.txt", c, error)) << error;
    EXPECT_EQ(9, c.terms);
    const double x[] = {100, 0, 0, 200, 0, 0, 0, 0, 0};
    const double y[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double lon[] = {-1, -2, -3, -4, -5, -6, -7, -8, -9};
    const double lat[] = {1e-100, -1e-100, 0, 0, 0, 0, 0, 0, 123.45678901};
    expect_values(x, c.c_x, 9);
    expect_values(y, c.c_y, 9);
    expect_values(lon, c.c_long, 9);
    expect_values(lat, c.c_lat, 9);
    EXPECT_EQ(-5.7, c.a);
}

// The block from tool_support lists C_Long before C_X. Only indices 0 and 3 of each vector are
// checked, enough to show each value reached its named field whatever the key order.
TEST(BlockFile, ReadsTheQuadrantCalibratorsKeyOrder)
{
    calibration c;
    std::string error;
    ASSERT_TRUE(parse_block(linear_nine_value_file, "quad.txt", c, error)) << error;
    EXPECT_EQ(9, c.terms);
    EXPECT_EQ(-1900.0, c.c_x[0]);
    EXPECT_EQ(200.0, c.c_x[3]);
    EXPECT_EQ(19800.0, c.c_y[0]);
    EXPECT_EQ(-400.0, c.c_y[3]);
    EXPECT_EQ(9.5, c.c_long[0]);
    EXPECT_EQ(0.005, c.c_long[3]);
    EXPECT_EQ(49.5, c.c_lat[0]);
    EXPECT_EQ(-0.0025, c.c_lat[3]);
}

TEST(BlockFile, AcceptsAnAThatIsNotFinite)
{
    // A is written as NaN when a calibrator's angle is undefined; it is not
    // used for drawing, so such a block is still usable.
    std::string text = three_value_file;
    // The 17 replaced characters are exactly "A           : 0.0", so the layout around the value
    // is unchanged.
    text.replace(text.find("A           : 0.0"), 17, "A           : NaN");
    calibration c;
    std::string error;
    ASSERT_TRUE(parse_block(text, "cal.txt", c, error)) << error;
    EXPECT_TRUE(std::isnan(c.a));
}

// Replaces the first occurrence of from in the three-value example.
std::string three_value_with(const std::string& from, const std::string& to)
{
    // Works on a copy, so each case starts from the unaltered example.
    std::string text = three_value_file;
    std::size_t at = text.find(from);
    // A fragment that is absent is reported here with its text. Replacing at npos would then throw
    // std::out_of_range from std::string::replace.
    EXPECT_NE(std::string::npos, at) << from;
    return text.replace(at, from.size(), to);
}

// One refusal case: a label for the trace, the whole input text, and the exact error parse_block
// must produce.
struct malformed_case {
    const char* what;
    std::string text;
    const char* message;  // the error, one line
};

// Every refusal names the file and the line.
TEST(BlockFile, RefusesMalformedFilesNamingFileAndLine)
{
    const malformed_case cases[] = {
        {"missing key", three_value_with(
             "                      C_Lat       : [ 1.2500000000E+01, -2.5000000000E-03,  0.0000000000E+00],\r\n",
             ""),
         "cal.txt:6: missing key C_Lat"},
        {"missing A", three_value_with("                      A           : 0.0,\r\n", ""),
         "cal.txt:6: missing key A"},
        {"two values", three_value_with(",  0.0000000000E+00],\r\n                      C_Lat", "],\r\n                      C_Lat"),
         "cal.txt:3: C_Long has 2 values; a vector has 3 (affine) or 9 (biquadratic)"},
        {"ten values", std::string(nine_value_file).replace(
             std::string(nine_value_file).find("1.2345678901E+02]"), 17, "1.2345678901E+02, 1.0]"),
         "cal.txt:12: C_Lat has more than 9 values; a vector has 3 (affine) or 9 (biquadratic)"},
        {"three and nine mixed", std::string(nine_value_file).replace(
             0, std::string(nine_value_file).find("                      C_Y"),
             "                      C_X         : [ 1.0, 2.0, 3.0],\r\n"),
         "cal.txt:2: C_Y has 9 values but C_X (line 1) has 3"},
        {"not a number", three_value_with("-4.0000000000E+02", "-4.00000O0000E+02"),
         "cal.txt:2: C_Y[1]: '-4.00000O0000E+02' is not a number"},
        {"decimal comma", three_value_with(" 5.0000000000E-03", " 5,0000000000E-03"),
         "cal.txt:3: C_Long has 4 values; a vector has 3 (affine) or 9 (biquadratic)"},
        {"empty value", three_value_with(" 2.0000000000E+02", ""),
         "cal.txt:1: C_X[1]: expected a number, found ','"},
        {"NaN coefficient", three_value_with("-2.5000000000E-03", "              NaN"),
         "cal.txt:4: C_Lat[1] is NaN: the calibration has no usable model"},
        {"infinite coefficient", three_value_with(" 1.0000000000E+02", "              Inf"),
         "cal.txt:1: C_X[0] is infinite: the calibration has no usable model"},
        {"unknown key", three_value_with("C_Lat ", "C_Lon "),
         "cal.txt:4: unknown key 'C_Lon' (expected C_X, C_Y, C_Long, C_Lat or A)"},
        {"key twice", three_value_with("C_Lat ", "C_Y   "),
         "cal.txt:4: C_Y is given twice (first on line 2)"},
        {"no colon", three_value_with("C_Long      :", "C_Long       "),
         "cal.txt:3: expected ':' after C_Long, found '['"},
        {"not closed", std::string(three_value_file, 0, std::string(three_value_file).find("],")),
         "cal.txt:1: expected ',' or ']' after C_X[2], found end of file"},
        {"A not a number", three_value_with("A           : 0.0", "A           : zero"),
         "cal.txt:5: A: 'zero' is not a number"},
        {"A empty", three_value_with("A           : 0.0,", "A           :"),
         "cal.txt:5: A: expected a number, found end of line"},
        // 1e999 is beyond the largest double (about 1.8e308), 1e-999 below
        // the least subnormal (about 4.9e-324); 4.9e-324 itself is read.
        {"too large", three_value_with("-4.0000000000E+02", "1e999"),
         "cal.txt:2: C_Y[1]: '1e999' is out of range"},
        {"too small", three_value_with("A           : 0.0", "A           : -1e-999"),
         "cal.txt:5: A: '-1e-999' is out of range"},
        // The file's own text is quoted up to 40 characters, bytes outside
        // printable ASCII as \xNN, so the message stays one short line.
        {"long junk", three_value_with("-4.0000000000E+02", std::string(5000, 'z')),
         "cal.txt:2: C_Y[1]: 'zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz...' is not a number"},
        {"control bytes", three_value_with("-4.0000000000E+02", "1\x1b\xfc" "5"),
         "cal.txt:2: C_Y[1]: '1\\x1B\\xFC5' is not a number"},
        {"long key", three_value_with("C_Lat ", std::string(3000, 'K') + " "),
         "cal.txt:4: unknown key 'KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK...' (expected C_X, C_Y, C_Long, C_Lat or A)"},
        {"stray text", three_value_with("0.0000000000E+00],\r\n                      C_Y",
                                        "0.0000000000E+00], 7\r\n                      C_Y"),
         "cal.txt:1: unexpected '7' after C_X"},
        {"empty file", "", "cal.txt:1: missing key C_X"},
    };
    // SCOPED_TRACE attaches the case label to any failure inside this iteration, so a failing case
    // can be told apart in the output.
    for (const malformed_case& c : cases) {
        SCOPED_TRACE(c.what);
        calibration result;
        // A sentinel value: after a refusal it must still be 99, showing parse_block left result
        // unchanged on failure.
        result.a = 99;
        std::string error;
        EXPECT_FALSE(parse_block(c.text, "cal.txt", result, error));
        EXPECT_EQ(c.message, error);
        EXPECT_EQ(99, result.a);  // left as it was
    }
}

// The same text is refused under the default coefficients::finite and accepted under
// coefficients::any, so only the mode decides.
TEST(BlockFile, AcceptsValuesThatAreNotFiniteWhenAsked)
{
    // A calibrator writes Inf or NaN for a degenerate model; a check of the
    // file as written reads them back.
    std::string text = three_value_with(" 1.0000000000E+02", "              Inf");
    // Each replacement is 17 characters, as wide as the number it replaces, keeping the columns of
    // the block.
    text.replace(text.find("-2.5000000000E-03"), 17, "              NaN");
    text.replace(text.find(" 5.0000000000E-03"), 17, "             -Inf");
    calibration c;
    std::string error;
    // The default mode refuses at the first non-finite coefficient. The second call reuses c and
    // error, so it relies on them being overwritten on success.
    EXPECT_FALSE(parse_block(text, "cal.txt", c, error));
    ASSERT_TRUE(parse_block(text, "cal.txt", c, error, coefficients::any)) << error;
    EXPECT_EQ(INFINITY, c.c_x[0]);
    EXPECT_EQ(-INFINITY, c.c_long[1]);
    EXPECT_TRUE(std::isnan(c.c_lat[1]));
}

// The texts are given with LF ends, the form format_block's output is compared against.
// pixel_first and geo_first must match the key order each source file uses, or the comparison
// fails.
TEST(BlockFile, WhatIsReadFormatsBackToTheSameBytes)
{
    // Eleven significant digits survive the trip through a double.
    for (const auto& [text, order] :
         {std::pair{without_cr(three_value_file), key_order::pixel_first},
          std::pair{without_cr(nine_value_file), key_order::pixel_first},
          std::pair{without_cr(linear_nine_value_file), key_order::geo_first}}) {
        calibration c;
        std::string error;
        ASSERT_TRUE(parse_block(text, "cal.txt", c, error)) << error;
        // Byte-for-byte equality means every value prints back with the same 11 significant digits
        // and the same padding.
        EXPECT_EQ(text, format_block(c, order));
    }
}

TEST(BlockFile, ReadsAFileAndReportsOneThatCannotBeRead)
{
    // The process id in the folder name keeps concurrent runs of this test from sharing files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("block_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "cal.txt").string();
    // Binary mode writes the CR LF pairs unchanged on every platform.
    std::ofstream(path, std::ios::binary) << three_value_file;

    calibration c;
    std::string error;
    ASSERT_TRUE(read_block_file(path, c, error)) << error;
    EXPECT_EQ(5000.0, c.c_y[0]);

    const std::string absent = (folder / "absent.txt").string();
    EXPECT_FALSE(read_block_file(absent, c, error));
    // The reason after "cannot read:" is the system's text for a missing file.
    EXPECT_EQ(absent + ": cannot read: No such file or directory", error);

    // The folder itself is passed as a path, exercising the directory message instead of a read
    // error.
    EXPECT_FALSE(read_block_file(folder.string(), c, error));
    EXPECT_EQ(folder.string() + ": is a directory, not a coefficient file", error);
    std::filesystem::remove_all(folder);
}

// A file is read up to 64 KiB: a block padded with blanks to exactly that
// is read, one byte more is refused, and so are endless sources, without
// reading them further (each ends after 65537 bytes).
TEST(BlockFile, ReadsAtMostSixtyFourKibibytes)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("block_limit_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string limit_message = ": longer than 65536 bytes; a coefficient file is below 1.3 KB";
    std::string padded = three_value_file;
    // Pads with blanks to exactly 65536 bytes, the limit. Trailing blanks are free in the format,
    // so the block still parses.
    padded += std::string(65536 - padded.size(), ' ');
    const std::string exact = (folder / "exact.txt").string();
    const std::string over = (folder / "over.txt").string();
    std::ofstream(exact, std::ios::binary) << padded;
    // One byte more, 65537 bytes, which must be refused.
    std::ofstream(over, std::ios::binary) << padded << ' ';
    // 100 MB without using the disk: a sparse file.
    const std::string junk = (folder / "junk.bin").string();
    std::ofstream(junk, std::ios::binary) << "C_X : [";
    // Extends the file to 100,000,000 bytes. The bytes past the written text read as zeros without
    // taking disk space.
    std::filesystem::resize_file(junk, 100'000'000);

    calibration c;
    std::string error;
    EXPECT_TRUE(read_block_file(exact, c, error)) << error;
    // parse_block checks the limit on text it is given too, naming the file as passed ("text").
    EXPECT_FALSE(parse_block(padded + " ", "text", c, error));
    EXPECT_EQ("text" + limit_message, error);
    // A regular file over the limit, a huge sparse file and the endless /dev/zero all give the
    // same message. The reader must stop after limit+1 bytes rather than reading to the end.
    for (const std::string& path : {over, junk, std::string("/dev/zero")}) {
        EXPECT_FALSE(read_block_file(path, c, error)) << path;
        EXPECT_EQ(path + limit_message, error);
    }

    // Endless lines from a pipe: the writer is stopped by the reader going
    // away once the limit is passed.
    const std::string fifo = (folder / "endless").string();
    // A named pipe gives a source with no size and no end, unlike the files above.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    // Child process: open for writing blocks until the parent opens the pipe for reading, then it
    // writes lines until a write fails.
    if (writer == 0) {
        int out = open(fifo.c_str(), O_WRONLY);
        const char line[] = "C_X : [ 1.0, 2.0, 3.0],\n";
        // Once the reader closes, a write raises SIGPIPE, which ends the child by default; if that
        // signal is ignored, write fails instead and the loop ends.
        while (out >= 0 && write(out, line, sizeof line - 1) > 0) {
        }
        // _exit skips the test framework's and the runtime's exit handlers in the forked copy, so
        // only the parent reports results.
        _exit(0);
    }
    // The parent must stop reading after passing the limit; if it read on, this call would never
    // return.
    EXPECT_FALSE(read_block_file(fifo, c, error));
    EXPECT_EQ(fifo + limit_message, error);
    int status = 0;
    // Reaps the writer so it leaves no zombie, and ensures it has ended before the folder is
    // removed.
    waitpid(writer, &status, 0);
    std::filesystem::remove_all(folder);
}

}  // namespace

}  // namespace velorin
