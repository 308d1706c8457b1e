// The blocks of the worked examples of the rectangular calibrators, worked
// out by hand, for the session tests and the table of blocks, and the check
// of a whole session.
#pragma once

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "session_texts.h"
#include "transcript.h"

namespace velorin::rectangular {

// The block of the worked example 48..49 / 9..10 with the corners at
// (100, 1100), (1100, 1100) and (100, 100): what rectcal writes for that
// rectangle and rectfree for those three points.
inline const std::string example_block =
    session::vector_line("C_X", "-8.9000000000E+03", " 1.0000000000E+03", " 0.0000000000E+00")
    + session::vector_line("C_Y", " 4.9100000000E+04", "-1.0000000000E+03", " 0.0000000000E+00")
    + session::vector_line("C_Long", " 8.9000000000E+00", " 1.0000000000E-03", " 0.0000000000E+00")
    + session::vector_line("C_Lat", " 4.9100000000E+01", "-1.0000000000E-03", " 0.0000000000E+00")
    + session::a_line("0.0");

// The block of rectfree's third worked example: (48, 9) at (100, 1100),
// (48, 10) at (1100, 1100) and (49, 9) at (200, -900).
inline const std::string third_example_block =
    session::vector_line("C_X", "-1.3700000000E+04", " 1.0000000000E+03", " 1.0000000000E+02")
    + session::vector_line("C_Y", " 9.7100000000E+04", "-2.0000000000E+03", " 0.0000000000E+00")
    // D = 1000/100 - 0/(-2000) = 10; ((97100/-2000) - (-13700/100)) / 10
    + session::vector_line("C_Long", " 8.8450000000E+00", " 1.0000000000E-03", " 5.0000000000E-05")
    + session::vector_line("C_Lat", " 4.8550000000E+01", "-5.0000000000E-04", " 0.0000000000E+00")
    + session::a_line("-5.7");  // atan(-100 / 1000)

// The block of the map whose entries the exit answers make: (0, 0) at pixel
// (0, 1000), (0, 1) at (1000, 1000) and (1, 0) at (0, 0), a thousand pixels
// to the degree both ways.
inline const std::string zero_entries_block =
    session::vector_line("C_X", " 0.0000000000E+00", " 1.0000000000E+03", " 0.0000000000E+00")
    + session::vector_line("C_Y", " 1.0000000000E+03", "-1.0000000000E+03", " 0.0000000000E+00")
    + session::vector_line("C_Long", " 0.0000000000E+00", " 1.0000000000E-03", " 0.0000000000E+00")
    + session::vector_line("C_Lat", " 1.0000000000E+00", "-1.0000000000E-03", " 0.0000000000E+00")
    + session::a_line("0.0");

// A whole session of a calibration that ends well: the console text is
// output, nothing on standard error, status 0, and the one file written,
// file_name, holds block with CR LF line ends.
inline void expect_whole_session(const transcript& t, const std::string& output,
                                 const std::string& file_name, const std::string& block)
{
    EXPECT_EQ(output, t.output);
    EXPECT_EQ(0, t.status);
    EXPECT_EQ("", t.error_output);
    const std::map<std::string, std::string> files = {{file_name, session::file_bytes(block)}};
    EXPECT_EQ(files, t.files);
}

// A session that ends without a result, after a failed fit or at the end of
// its input: the console text is output, nothing on standard error,
// status 1 and no file.
inline void expect_stopped_session(const transcript& t, const std::string& output)
{
    EXPECT_EQ(output, t.output);
    EXPECT_EQ(1, t.status);
    EXPECT_EQ("", t.error_output);
    EXPECT_TRUE(t.files.empty());
}

}  // namespace velorin::rectangular
