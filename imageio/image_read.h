// Reading scanned map images (PNG, JPEG, TIFF) with the field's libraries:
// libpng, libjpeg-turbo and libtiff. Ordinary C++ without process-wide
// state: every decoder reports its errors through its own handle, never
// through a handler set for the whole process.
//
// The pixels come out as one "ink" value per pixel, 0 for white paper to
// 255 for full ink: 255 minus the luminance (0.299 R + 0.587 G + 0.114 B,
// JPEG's Y, which a colour JPEG holds at full resolution and decodes
// alone), so that black, coloured and faint lines all stand out from the
// paper by how much darker they are. A transparent pixel counts as white
// paper; 16-bit samples keep their high byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velorin::imageio {

enum class image_format { png, jpeg, tiff };

// Name of a format for messages: "PNG", "JPEG", "TIFF".
const char* format_name(image_format format);

// One image as ink values, row after row from the top, width values a row.
struct ink_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink;  // width * height values

    std::uint8_t at(int x, int y) const
    {
        return ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }
};

// Largest image decoded, in pixels (about 24,000 x 24,000): larger images
// are refused before any pixel memory is taken. The ink values take one
// byte a pixel.
constexpr std::int64_t max_image_pixels = std::int64_t{600} * 1000 * 1000;
// Largest image file read, in bytes.
constexpr std::int64_t max_file_bytes = std::int64_t{2} * 1024 * 1024 * 1024 - 1;

// The format told from the first bytes: PNG's 8-byte signature, JPEG's
// FF D8 FF, TIFF's "II*\0" or "MM\0*" (and BigTIFF's "II+\0", "MM\0+").
// False when none of them starts the bytes.
bool detect_format(std::string_view bytes, image_format& format);

// The format and size of an image from its header, without decoding the
// pixels. False with error "NAME: <reason>".
bool probe_image(std::string_view bytes, const std::string& name, image_format& format, int& width,
                 int& height, std::string& error);

// Decodes a whole image held in memory. False with error set to one line
// "NAME: <reason>" for bytes that are not one of the three formats, a
// damaged or truncated image ("NAME: damaged JPEG image: Premature end of
// JPEG file"), an image larger than max_image_pixels or than the memory
// allows; image is then left empty.
//   PNG: every bit depth and colour type, interlaced or not, with alpha.
//   JPEG: grey, YCbCr/RGB and CMYK (Adobe's inverted CMYK as Photoshop
//         writes it), baseline and progressive.
//   TIFF: the first image of the file, strips or tiles, uncompressed, LZW,
//         Deflate, PackBits or JPEG, 1 to 16 bits, grey, RGB or palette.
bool decode_image(std::string_view bytes, const std::string& name, ink_image& image,
                  std::string& error);

// Reads the file at path (at most max_file_bytes) and decodes it as above;
// a file that cannot be read gives "PATH: cannot read: <reason>".
bool read_image_file(const std::string& path, ink_image& image, std::string& error);

// The whole content of a file; false with error "PATH: cannot read: <reason>"
// ("is a directory", "larger than 2 GiB").
bool read_whole_file(const std::string& path, std::string& bytes, std::string& error);

}  // namespace velorin::imageio
