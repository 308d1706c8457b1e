/*
 * Builds test inputs: a calibration's block text through format_block, and the opening bytes of a
 * PNG whose header carries a chosen size, bit depth and colour type.
 */
#include "test_support.h"

#include "block_format.h"

namespace velorin {

std::string block_text(const calibration& c)
{
    return format_block(c);
}

std::string png_header(unsigned width, unsigned height, int bit_depth, int colour_type)
{
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Width, then height, each as four bytes with the most significant first: 100 becomes 00 00 00
    // 64.
    for (unsigned value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((value >> shift) & 0xFF);
    bytes += static_cast<char>(bit_depth);
    bytes += static_cast<char>(colour_type);
    bytes += std::string("\0\0\0", 3) + "CRC!";
    return bytes;
}

}  // namespace velorin
