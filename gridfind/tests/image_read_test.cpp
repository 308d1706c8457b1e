// The image reader: the three formats and their variants give the ink of
// known colours, damaged, truncated, oversized and foreign files are
// refused with one line naming the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "image_read.h"
#include "sheet_drawing.h"

namespace velorin {

namespace {

// Four stripes of 8 columns each, 6 rows: white, black, grey 100 and the
// blue (40, 80, 200). Their ink, 255 minus the luminance
// 0.299 R + 0.587 G + 0.114 B rounded: 0, 255, 155 and
// 255 - round(11.96 + 46.96 + 22.8 = 81.72) = 173.
sheet::drawing stripes(bool grey_only)
{
    sheet::drawing d;
    d.width = 32;
    d.height = 6;
    const std::uint8_t colours[4][3] = {
        {255, 255, 255}, {0, 0, 0}, {100, 100, 100}, {40, 80, 200}};
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            int stripe = x / 8;
            // Folds the blue stripe into grey 100, for the 16-bit grey and palette TIFF cases.
            if (grey_only && stripe == 3)
                stripe = 2;
            for (int k = 0; k < 3; ++k)
                d.rgb.push_back(colours[stripe][k]);
        }
    return d;
}

// tolerance allows for JPEG loss. The first pixel out of range stops the check and reports its
// coordinates.
void expect_stripes(const imageio::ink_image& image, bool grey_only, int tolerance)
{
    ASSERT_EQ(32, image.width);
    ASSERT_EQ(6, image.height);
    // The expected ink for each stripe, chosen by x / 8.
    const int ink[4] = {0, 255, 155, grey_only ? 155 : 173};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_NEAR(ink[x / 8], image.at(x, y), tolerance) << "pixel " << x << ", " << y;
}

TEST(ImageRead, EachFormatGivesTheInkOfKnownColours)
{
    struct case_ {
        const char* name;
        std::string bytes;
        bool grey_only;
        int tolerance;
    };
    // Every case encodes the same stripes. The lossless ones must match exactly, and JPEG q95 must
    // be within 6.
    const case_ cases[] = {
        {"png", sheet::png_bytes(stripes(false)), false, 0},
        {"jpeg q95", sheet::jpeg_bytes(stripes(false), 95), false, 6},
        {"tiff strips none", sheet::tiff_bytes(stripes(false), sheet::tiff_layout::strips_none), false, 0},
        {"tiff strips lzw", sheet::tiff_bytes(stripes(false), sheet::tiff_layout::strips_lzw), false, 0},
        {"tiff tiles deflate", sheet::tiff_bytes(stripes(false), sheet::tiff_layout::tiles_deflate), false, 0},
        {"tiff grey 16 bit lzw", sheet::tiff_bytes(stripes(true), sheet::tiff_layout::grey16_lzw), true, 0},
        {"tiff palette deflate", sheet::tiff_bytes(stripes(true), sheet::tiff_layout::palette_deflate), true, 0},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        imageio::ink_image image;
        std::string error;
        ASSERT_TRUE(imageio::decode_image(c.bytes, "stripes", image, error)) << error;
        expect_stripes(image, c.grey_only, c.tolerance);
        imageio::image_format format;
        int width = 0, height = 0;
        // Probing the same bytes must report the same 32 x 6 size.
        ASSERT_TRUE(imageio::probe_image(c.bytes, "stripes", format, width, height, error));
        EXPECT_EQ(32, width);
        EXPECT_EQ(6, height);
    }
}

// A PNG written by libpng's simplified writer in another pixel format.
std::string png_of(const std::vector<std::uint8_t>& pixels, int width, int height,
                   png_uint_32 format)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    png_alloc_size_t size = 0;
    // This call only measures the encoded size. The next one writes into a buffer of that size,
    // and resize trims the buffer to the bytes actually written.
    png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

TEST(ImageRead, PngGreyAndTransparency)
{
    // Grey 0, 100, 255 -> ink 255, 155, 0.
    std::string grey = png_of({0, 100, 255}, 3, 1, PNG_FORMAT_GRAY);
    imageio::ink_image image;
    std::string error;
    ASSERT_TRUE(imageio::decode_image(grey, "grey.png", image, error)) << error;
    EXPECT_EQ(255, image.at(0, 0));
    EXPECT_EQ(155, image.at(1, 0));
    EXPECT_EQ(0, image.at(2, 0));
    // Black fully transparent is paper; black opaque is full ink; black at
    // alpha 51 (a fifth) is a fifth of the ink, 51.
    std::string rgba = png_of({0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 51}, 3, 1, PNG_FORMAT_RGBA);
    ASSERT_TRUE(imageio::decode_image(rgba, "rgba.png", image, error)) << error;
    EXPECT_EQ(0, image.at(0, 0));
    EXPECT_EQ(255, image.at(1, 0));
    EXPECT_EQ(51, image.at(2, 0));
}

std::string big_endian(std::uint32_t v)
{
    // Most significant byte first, as PNG stores lengths, sizes and CRCs; 13 becomes 00 00 00 0D.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A PNG signature, an IHDR chunk claiming width x height, 8-bit RGB, and
// the start of the image data.
std::string png_header(std::uint32_t width, std::uint32_t height)
{
    // IHDR data: bit depth 8 and colour type 2 (RGB), then compression, filter and interlace all
    // 0. The CRC covers the chunk type and its data.
    std::string chunk = "IHDR" + big_endian(width) + big_endian(height) + std::string("\x08\x02\0\0\0", 5);
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size())));
    // Signature, the IHDR data length 13, the chunk and its CRC, then an IDAT header announcing
    // 100 bytes that never follow.
    return std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(13) + chunk + big_endian(crc) +
           big_endian(100) + "IDAT";
}

TEST(ImageRead, RefusesWithOneLineNamingTheFile)
{
    std::string png = sheet::png_bytes(stripes(false));
    std::string jpeg = sheet::jpeg_bytes(stripes(false), 90);
    std::string tiff = sheet::tiff_bytes(stripes(false), sheet::tiff_layout::strips_lzw);
    // The JPEG's size in its start-of-frame marker set to 60000 x 60000.
    std::string huge_jpeg = jpeg;
    // The baseline start-of-frame marker. After its 2 marker bytes come a 2-byte length and a
    // 1-byte precision, so sof + 5 holds height then width, each as 2 big-endian bytes; 0xEA60 is
    // 60000.
    std::size_t sof = huge_jpeg.find("\xff\xc0");
    ASSERT_NE(std::string::npos, sof);
    huge_jpeg.replace(sof + 5, 4, std::string("\xea\x60\xea\x60", 4));
    struct case_ {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // Messages are compared as prefixes, so whatever detail the reader adds after "damaged ...
    // image: " is free.
    const case_ cases[] = {
        {"empty", "", "m: empty file, not an image"},
        {"text", "47 9 100 200\n", "m: not a PNG, JPEG or TIFF image"},
        {"png cut in the pixels", png.substr(0, png.size() - 30), "m: damaged PNG image: "},
        {"png cut in the header", png.substr(0, 20), "m: damaged PNG image: "},
        {"jpeg cut", jpeg.substr(0, jpeg.size() / 2), "m: damaged JPEG image: "},
        {"tiff cut", tiff.substr(0, tiff.size() / 2), "m: damaged TIFF image: "},
        {"tiff header only", tiff.substr(0, 8), "m: damaged TIFF image: "},
        {"png of 30000 x 30000", png_header(30000, 30000),
         "m: the image is too large (30000 x 30000 pixels; at most 600000000 pixels are read)"},
        {"jpeg of 60000 x 60000", huge_jpeg,
         "m: the image is too large (60000 x 60000 pixels; at most 600000000 pixels are read)"},
        {"png of 0 x 5", png_header(0, 5), "m: damaged PNG image: "},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        imageio::ink_image image;
        std::string error;
        EXPECT_FALSE(imageio::decode_image(c.bytes, "m", image, error));
        EXPECT_EQ(c.message, error.substr(0, c.message.size()));
        // Every refusal must be a single line and must leave the image empty.
        EXPECT_EQ(std::string::npos, error.find('\n'));
        EXPECT_TRUE(image.ink.empty());
    }
}

TEST(ImageRead, FilesThatCannotBeRead)
{
    imageio::ink_image image;
    std::string error;
    EXPECT_FALSE(imageio::read_image_file("/nonexistent/map.png", image, error));
    // The text after "cannot read: " is the system's message for the errno of the failed read.
    EXPECT_EQ("/nonexistent/map.png: cannot read: No such file or directory", error);
    EXPECT_FALSE(imageio::read_image_file("/", image, error));
    EXPECT_EQ("/: cannot read: Is a directory", error);
}

}  // namespace

}  // namespace velorin
