// The map's size: --image and --size, and the size in an image's header
// (PNG and JPEG are tested through blockview, whose tests hold their
// headers; TIFF here, written by libtiff).
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <tiffio.h>

#include "map_size.h"
#include "tool_support.h"

namespace velorin {

namespace {

// Writes a one-band 8-bit TIFF of width x height pixels with libtiff;
// mode "w" with "l" or "b" for the byte order and "8" for BigTIFF.
void write_tiff(const std::string& path, const char* mode, std::uint32_t width,
                std::uint32_t height)
{
    TIFF* tiff = TIFFOpen(path.c_str(), mode);
    ASSERT_NE(nullptr, tiff);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    std::string row(width, '\x80');
    for (std::uint32_t y = 0; y < height; ++y)
        ASSERT_EQ(1, TIFFWriteScanline(tiff, row.data(), y, 0));
    TIFFClose(tiff);
}

TEST(MapSize, ReadsTheSizeOfATiffInEitherByteOrderAndAsBigTiff)
{
    ASSERT_TRUE(tooling::reads_tiff_sizes());
    scratch_folder folder;
    const struct {
        const char* name;
        const char* mode;
        std::uint32_t width, height;
    } cases[] = {
        {"little.tif", "wl", 300, 200},
        {"big.tiff", "wb", 7, 5000},
        {"bigtiff.tif", "w8l", 1, 1},
    };
    for (const auto& c : cases) {
        std::string path = folder.path(c.name);
        write_tiff(path, c.mode, c.width, c.height);
        int width = 0, height = 0;
        std::string error;
        EXPECT_TRUE(tooling::read_image_size(path, width, height, error)) << c.name << error;
        EXPECT_EQ(static_cast<int>(c.width), width) << c.name;
        EXPECT_EQ(static_cast<int>(c.height), height) << c.name;
    }
}

TEST(MapSize, RefusesADamagedTiffInOneLine)
{
    scratch_folder folder;
    // A little-endian header whose first directory lies beyond the file.
    std::string path = folder.write("cut.tif", std::string("II*\0\x40\0\0\0", 8));
    int width = 0, height = 0;
    std::string error;
    EXPECT_FALSE(tooling::read_image_size(path, width, height, error));
    EXPECT_EQ(path + ": no image size found in the TIFF header", error);
}

TEST(MapSize, TakesImageAndSizeOptions)
{
    tooling::map_source map;
    std::string error;
    EXPECT_TRUE(tooling::read_map_option("--size", "4000X3000", map, error));
    EXPECT_EQ(4000, map.width);
    EXPECT_EQ(3000, map.height);
    EXPECT_TRUE(tooling::read_map_option("--image", "scan.tif", map, error));
    EXPECT_EQ("scan.tif", map.image_path);
    EXPECT_FALSE(tooling::read_map_option("--image", "", map, error));
    EXPECT_EQ("option '--image' has an empty file name", error);
    EXPECT_FALSE(tooling::read_map_option("--size", "0x5", map, error));
    EXPECT_EQ("--size: '0x5': a side must be at least 1 pixel", error);
    int width = 0, height = 0;
    EXPECT_EQ(tooling::map_size_found::not_given,
              tooling::map_size(tooling::map_source{}, width, height, error));
    EXPECT_EQ("the map size is unknown: give --image PATH or --size WxH", error);
}

}  // namespace

}  // namespace velorin
