// Helpers for the whole-program sessions of conecal and quadcal, beside the
// dialogue texts that every calibrator shares: positions in whole degrees,
// the blocks of the exactly linear map, and reading a written block back.
#pragma once

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "block_file.h"
#include "session_texts.h"
#include "transcript.h"

namespace velorin::session {

// One geo-to-pixel answer.
inline std::string pixel_answer(long x, long y)
{
    return "X = " + std::to_string(x) + "\nY = " + std::to_string(y) + "\n";
}

// The shown form of one coordinate with whole minutes: signed decimal
// degrees with six decimals, then degrees, minutes and 0.00 seconds.
// Minutes are 0, 15, 30 or 45 here, so the decimals are exact.
inline std::string coordinate(int degrees, int minutes, bool negative)
{
    static const char* const decimals[] = {"000000", "250000", "500000", "750000"};
    return std::string(negative ? "-" : "") + std::to_string(degrees) + "."
           + decimals[minutes / 15] + " (" + std::to_string(degrees) + "\xa1"
           + std::to_string(minutes) + "'0.00\"";
}

// A position north and east, as print_position shows it; closing "E):" or
// "E): ".
inline std::string position(int lat_degrees, int lat_minutes, int lon_degrees, int lon_minutes,
                            const std::string& closing)
{
    return coordinate(lat_degrees, lat_minutes, false) + "N), "
           + coordinate(lon_degrees, lon_minutes, false) + closing;
}

// The block a whole session showed: the output must be before_block (from
// the banner to the result heading), the block, and the last file prompt,
// and the file written under file_name must hold that block with CR LF
// line ends. "" (and a failed test) when the output is not so framed.
inline std::string shown_block(transcript& run, const std::string& before_block,
                               const std::string& file_name)
{
    const std::string& out = run.output;
    bool framed = out.size() >= before_block.size() + file_prompt.size()
                  && out.compare(0, before_block.size(), before_block) == 0
                  && out.compare(out.size() - file_prompt.size(), file_prompt.size(),
                                 file_prompt) == 0;
    EXPECT_TRUE(framed) << out;
    if (!framed)
        return "";
    std::string block =
        out.substr(before_block.size(), out.size() - before_block.size() - file_prompt.size());
    EXPECT_EQ(file_bytes(block), run.files[file_name]);
    return block;
}

// The block's keys stand in the given order, the first at its start, and
// it ends with the A line of the given text.
inline void expect_keys_and_a(const std::string& block, const std::string (&keys)[4],
                              const std::string& a)
{
    EXPECT_EQ(0u, block.find(std::string(22, ' ') + keys[0] + std::string(12 - keys[0].size(), ' ')
                             + ": ["));
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(block.find(keys[k] + " "), block.find(keys[k + 1] + " ")) << keys[k];
    const std::string line = a_line(a);
    EXPECT_EQ(line, block.substr(block.size() - std::min(block.size(), line.size())));
}

// The calibration of a block the program wrote (console or file form),
// read with the shared block reader; a block it refuses fails the test.
inline calibration read_back(const std::string& block)
{
    calibration c;
    std::string error;
    EXPECT_TRUE(parse_block(block, "block", c, error)) << error;
    return c;
}

// The vectors of the exactly linear map (columns X 100, 300, 500 at
// longitudes 10, 11, 12; rows Y 1000, 600, 200 at latitudes 47, 48, 49),
// which both calibrators compute without a rounding error: X = 200 lon -
// 1900, Y = 19800 - 400 lat, lon = 9.5 + 0.005 X, lat = 49.5 - 0.0025 Y.
// The three lines of a nine-value vector whose only values that are not
// zero are the constant (index 0) and index 3, as the block writes them.
inline std::string linear_vector(const std::string& key, const std::string& constant,
                                 const std::string& index3)
{
    const std::string blanks37(37, ' ');
    const std::string zero = " 0.0000000000E+00";
    return std::string(22, ' ') + key + std::string(12 - key.size(), ' ') + ": [" + constant
           + ", " + zero + ", " + zero + ",\n" + blanks37 + index3 + ", " + zero + ", " + zero
           + ",\n" + blanks37 + zero + ", " + zero + ", " + zero + "],\n";
}

const std::string linear_c_x = linear_vector("C_X", "-1.9000000000E+03", " 2.0000000000E+02");
const std::string linear_c_y = linear_vector("C_Y", " 1.9800000000E+04", "-4.0000000000E+02");
const std::string linear_c_long = linear_vector("C_Long", " 9.5000000000E+00", " 5.0000000000E-03");
const std::string linear_c_lat = linear_vector("C_Lat", " 4.9500000000E+01", "-2.5000000000E-03");
const std::string linear_a = "                      A           : 10.0,\n\n";

}  // namespace velorin::session
