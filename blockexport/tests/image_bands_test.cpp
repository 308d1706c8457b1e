// The bands of PNG and JPEG images, read from their headers for the VRT.
#include <gtest/gtest.h>

#include "image_bands.h"
#include "test_support.h"

namespace velorin {

namespace {

// A PNG chunk with a CRC that is not checked.
std::string chunk(const char* type, const std::string& data)
{
    // The length goes first as four bytes, the most significant first: data "x" gives 00 00 00 01.
    // The four bytes "CRC!" then stand where the checksum goes.
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((data.size() >> shift) & 0xFF);
    return bytes + type + data + "CRC!";
}

// A JPEG start: SOI, an APP0 segment, a DHT segment (FFC4: in the range of
// frame markers but not a frame), then a frame header with the given
// marker, sample precision and number of components (height 800, width 600).
std::string jpeg(unsigned char frame_marker, int precision, int components)
{
    // SOI, then APP0 with length 0x0010 = 16, which counts its two length bytes and the 14 bytes
    // that follow.
    std::string bytes("\xff\xd8", 2);
    bytes += std::string("\xff\xe0\x00\x10", 4) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
    // A DHT of length 5: two length bytes and three zeros. A reader that took every marker from
    // FFC0 to FFCF as a frame would stop here.
    bytes += std::string("\xff\xc4\x00\x05\x00\x00\x00", 7);
    bytes += std::string("\xff", 1) + static_cast<char>(frame_marker);
    // The frame length 0x11 = 17 counts 2 length bytes, 1 for precision, 2 for height 0x0320 =
    // 800, 2 for width 0x0258 = 600, 1 for the component count, and 9 for three components of 3
    // bytes each.
    bytes += std::string("\x00\x11", 2) + static_cast<char>(precision) +
             std::string("\x03\x20\x02\x58", 4) + static_cast<char>(components) +
             std::string(9, '\x01');
    return bytes;
}

using colours = std::vector<band_colour>;
constexpr band_colour gray = band_colour::gray, red = band_colour::red,
                      green = band_colour::green, blue = band_colour::blue,
                      alpha = band_colour::alpha, palette = band_colour::palette;

TEST(BlockexportImageBands, AsGdalListsThem)
{
    // The layout comes from chunks before the first IDAT, so a one-byte IDAT closes every test
    // PNG. The tEXt chunk before PLTE must be stepped over.
    std::string idat = chunk("IDAT", "x");
    // Three entries; tRNS makes the first transparent, the others stay opaque.
    std::string palette_png = png_header(4, 4, 2, 3) + chunk("tEXt", "Title\0Map") +
                              chunk("PLTE", "\x0a\x14\x1e\x28\x32\x3c\x46\x50\x5a") +
                              chunk("tRNS", std::string(1, '\0')) + idat;
    // From the cases, png_header takes width, height, bit depth and colour type: (4, 4, 16, 2) is
    // a 16-bit RGB image.
    const struct {
        const char* name;
        std::string bytes;
        std::string data_type;
        colours bands;
    } cases[] = {
        {"grey.png", png_header(4, 4, 8, 0) + idat, "Byte", {gray}},
        {"grey1.png", png_header(4, 4, 1, 0) + idat, "Byte", {gray}},
        {"rgb16.png", png_header(4, 4, 16, 2) + idat, "UInt16", {red, green, blue}},
        {"ga.png", png_header(4, 4, 8, 4) + idat, "Byte", {gray, alpha}},
        {"rgba.png", png_header(4, 4, 8, 6) + idat, "Byte", {red, green, blue, alpha}},
        {"palette.png", palette_png, "Byte", {palette}},
        {"baseline.jpg", jpeg(0xC0, 8, 3), "Byte", {red, green, blue}},
        {"progressive.jpg", jpeg(0xC2, 8, 1), "Byte", {gray}},
        {"extended.jpg", jpeg(0xC1, 12, 3), "UInt16", {red, green, blue}},
    };
    scratch_folder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image_bands bands;
        std::string error;
        ASSERT_TRUE(read_image_bands(folder.write(c.name, c.bytes), bands, error)) << error;
        EXPECT_EQ(c.data_type, bands.data_type);
        EXPECT_EQ(c.bands, bands.colours);
        // The nine PLTE bytes are three red, green, blue entries: 10, 20, 30; 40, 50, 60; 70, 80,
        // 90. The single tRNS byte gives entry 0 an alpha of 0, and the entries it does not cover
        // keep 255.
        if (c.bands == colours{palette}) {
            ASSERT_EQ(3u, bands.palette.size());
            EXPECT_EQ(10, bands.palette[0].red);
            EXPECT_EQ(60, bands.palette[1].blue);
            EXPECT_EQ(90, bands.palette[2].blue);
            EXPECT_EQ(0, bands.palette[0].alpha);
            EXPECT_EQ(255, bands.palette[1].alpha);
            EXPECT_EQ(255, bands.palette[2].alpha);
        } else {
            EXPECT_TRUE(bands.palette.empty());
        }
    }
}

TEST(BlockexportImageBands, RefusesWhatItCannotList)
{
    std::string idat = chunk("IDAT", "x");
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"map.gif", "GIF89a\x10\x00\x10\x00",
         ": a VRT lists the bands of its image, which blockexport reads from PNG and JPEG "
         "files only; for other images use --gcps with gdal_translate"},
        {"no-plte.png", png_header(4, 4, 8, 3) + idat,
         ": palette PNG without its palette (no PLTE chunk before the image data)"},
        {"plte-4.png", png_header(4, 4, 8, 3) + chunk("PLTE", "abcd") + idat,
         ": damaged PNG header"},
        {"rgb4.png", png_header(4, 4, 4, 2) + idat, ": damaged PNG header"},
        {"cut.png", png_header(4, 4, 8, 2).substr(0, 20), ": damaged PNG header"},
        {"cmyk.jpg", jpeg(0xC0, 8, 4),
         ": JPEG of 4 colour components; only grey (1) and colour (3) images are listed"},
        {"cut.jpg", jpeg(0xC0, 8, 3).substr(0, 26), ": no frame found in the JPEG header"},
    };
    // cut.jpg keeps 26 bytes: SOI (2), APP0 (18) and 6 of the 7 DHT bytes, so the data ends before
    // any frame marker.
    scratch_folder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image_bands bands;
        std::string error;
        std::string path = folder.write(c.name, c.bytes);
        EXPECT_FALSE(read_image_bands(path, bands, error));
        EXPECT_EQ(path + c.reason, error);
    }
    image_bands bands;
    std::string error;
    // A missing file fails at the reading step, with the system's error text after "cannot read:
    // ".
    EXPECT_FALSE(read_image_bands(folder.path("absent.png"), bands, error));
    EXPECT_EQ(folder.path("absent.png") + ": cannot read: No such file or directory", error);
}

}  // namespace

}  // namespace velorin
