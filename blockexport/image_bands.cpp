/*
 * Reads just enough of a PNG or JPEG header to list an image's bands for a VRT: the data type, the
 * colour of each band and, for a palette PNG, the palette with its transparency. read_image_bands
 * tells the formats apart by their first bytes and hands the open stream to read_png or read_jpeg.
 * Those stop at the first image data or frame and decode no pixels, and each failure leaves a
 * one-line message that names the path.
 */
#include "image_bands.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace velorin {

namespace {

constexpr unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int ihdr_length = 13;
constexpr int largest_palette = 256;       // PLTE entries
constexpr uint32_t largest_chunk = 0x7FFFFFFF;  // PNG chunk lengths stop at 2^31 - 1

// PNG colour types.
constexpr int png_grey = 0, png_rgb = 2, png_palette = 3, png_grey_alpha = 4, png_rgba = 6;

uint32_t big_endian(const unsigned char* p, int bytes)
{
    // Reads the bytes most significant first: the bytes 0, 0, 0, 13 give 13; two bytes give a
    // 16-bit length.
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

bool read_bytes(std::ifstream& in, unsigned char* bytes, std::size_t count)
{
    in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in.gcount()) == count;
}

// Whether a bit depth is one that PNG allows for the colour type.
bool valid_png_depth(int colour_type, int depth)
{
    switch (colour_type) {
    case png_grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case png_palette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case png_rgb:
    case png_grey_alpha:
    case png_rgba: return depth == 8 || depth == 16;
    default: return false;
    }
}

// The chunks after the signature: IHDR first, then up to the first IDAT.
bool read_png(std::ifstream& in, const std::string& path, image_bands& bands, std::string& error)
{
    const std::string damaged = path + ": damaged PNG header";
    unsigned char head[8];
    unsigned char ihdr[ihdr_length];
    // The first chunk must be IHDR with its fixed 13-byte length: head holds the chunk's length
    // and type, then ihdr holds its data, with the bit depth at offset 8 and the colour type at
    // offset 9.
    if (!read_bytes(in, head, 8) || big_endian(head, 4) != ihdr_length ||
        std::memcmp(head + 4, "IHDR", 4) != 0 || !read_bytes(in, ihdr, ihdr_length)) {
        error = damaged;
        return false;
    }
    int depth = ihdr[8], colour_type = ihdr[9];
    if (!valid_png_depth(colour_type, depth)) {
        error = damaged;
        return false;
    }
    bands = image_bands{};
    // Samples of 1, 2, 4 or 8 bits become Byte bands, and 16-bit samples become UInt16.
    bands.data_type = depth == 16 ? "UInt16" : "Byte";
    switch (colour_type) {
    case png_grey: bands.colours = {band_colour::gray}; break;
    case png_rgb: bands.colours = {band_colour::red, band_colour::green, band_colour::blue}; break;
    case png_palette: bands.colours = {band_colour::palette}; break;
    case png_grey_alpha: bands.colours = {band_colour::gray, band_colour::alpha}; break;
    default:
        bands.colours = {band_colour::red, band_colour::green, band_colour::blue,
                         band_colour::alpha};
        break;
    }
    if (colour_type != png_palette)
        return true;

    // Only a palette image needs more than IHDR; skipping IHDR's CRC reaches the next chunk
    // header.
    in.seekg(4, std::ios::cur);  // the CRC of IHDR
    while (read_bytes(in, head, 8)) {
        uint32_t length = big_endian(head, 4);
        if (length > largest_chunk)
            break;
        // The palette must come before the image data, so IDAT or IEND ends the search, and a
        // missing PLTE is reported after the loop.
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0)
            break;
        if (std::memcmp(head + 4, "PLTE", 4) == 0) {
            // A palette holds 1 to 256 entries of three bytes each, so its length must be a
            // non-zero multiple of 3 up to 768.
            if (length % 3 != 0 || length == 0 || length > 3 * largest_palette) {
                error = damaged;
                return false;
            }
            unsigned char rgb[3 * largest_palette];
            if (!read_bytes(in, rgb, length))
                break;
            bands.palette.assign(length / 3, palette_entry{});
            for (std::size_t k = 0; k < bands.palette.size(); ++k)
                bands.palette[k] = {rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2], 255};
        } else if (std::memcmp(head + 4, "tRNS", 4) == 0 && !bands.palette.empty()) {
            // One alpha byte per entry from the first; entries after the
            // last byte stay opaque.
            if (length > bands.palette.size()) {
                // There are more alpha bytes than palette entries: with 4 entries, a tRNS of 5
                // bytes is refused.
                error = damaged;
                return false;
            }
            unsigned char alpha[largest_palette];
            if (!read_bytes(in, alpha, length))
                break;
            for (uint32_t k = 0; k < length; ++k)
                bands.palette[k].alpha = alpha[k];
        } else {
            // Other chunks, and a tRNS that comes before any PLTE, are skipped by seeking over
            // their data.
            in.seekg(static_cast<std::streamoff>(length), std::ios::cur);
        }
        in.seekg(4, std::ios::cur);  // the chunk's CRC
    }
    // This is also reached when a read runs past the end: without a PLTE before the image data, a
    // palette image cannot be listed.
    if (bands.palette.empty()) {
        error = path + ": palette PNG without its palette (no PLTE chunk before the image data)";
        return false;
    }
    return true;
}

// The markers after SOI up to the first start of frame.
bool read_jpeg(std::ifstream& in, const std::string& path, image_bands& bands, std::string& error)
{
    const std::string no_frame = path + ": no frame found in the JPEG header";
    for (;;) {
        // Scans byte by byte for 0xFF, the start of a marker; anything else between segments is
        // passed over.
        int byte = in.get();
        if (byte == EOF) {
            error = no_frame;
            return false;
        }
        if (byte != 0xFF)
            continue;  // stray byte between segments
        int marker = in.get();
        while (marker == 0xFF)
            marker = in.get();  // fill bytes
        // EOI (D9) or SOS (DA) before any frame means the header holds no frame size.
        if (marker == EOF || marker == 0xD9 || marker == 0xDA) {
            error = no_frame;
            return false;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;  // markers without a length
        unsigned char length_bytes[2];
        // A segment's length counts its own two bytes, so a value below 2 cannot be a segment.
        if (!read_bytes(in, length_bytes, 2) || big_endian(length_bytes, 2) < 2) {
            error = no_frame;
            return false;
        }
        uint32_t length = big_endian(length_bytes, 2);
        // Start-of-frame markers run from C0 to CF, except C4 (Huffman tables), C8 (reserved) and
        // CC (arithmetic conditioning).
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                     marker != 0xCC;
        if (!frame) {
            // Skips the rest of the segment; the length already read covers two of its bytes.
            in.seekg(static_cast<std::streamoff>(length) - 2, std::ios::cur);
            continue;
        }
        unsigned char header[6];  // precision, height, width, components
        // A frame header needs the length, precision, height, width and component count, which is
        // 8 bytes with the length.
        if (length < 8 || !read_bytes(in, header, 6)) {
            error = no_frame;
            return false;
        }
        int precision = header[0], components = header[5];
        if (precision != 8 && precision != 12) {
            error = path + ": JPEG of " + std::to_string(precision) +
                    "-bit samples; GDAL reads 8 and 12";
            return false;
        }
        bands = image_bands{};
        bands.data_type = precision == 8 ? "Byte" : "UInt16";
        if (components == 1) {
            bands.colours = {band_colour::gray};
        } else if (components == 3) {
            bands.colours = {band_colour::red, band_colour::green, band_colour::blue};
        } else {
            error = path + ": JPEG of " + std::to_string(components) +
                    " colour components; only grey (1) and colour (3) images are listed";
            return false;
        }
        return true;
    }
}

}  // namespace

const char* band_colour_name(band_colour colour)
{
    switch (colour) {
    case band_colour::gray: return "Gray";
    case band_colour::red: return "Red";
    case band_colour::green: return "Green";
    case band_colour::blue: return "Blue";
    case band_colour::alpha: return "Alpha";
    case band_colour::palette: return "Palette";
    }
    return "Undefined";
}

bool read_image_bands(const std::string& path, image_bands& bands, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    unsigned char start[8] = {};
    in.read(reinterpret_cast<char*>(start), 8);
    std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got == 8 && std::memcmp(start, png_signature, 8) == 0)
        return read_png(in, path, bands, error);
    // A JPEG starts with SOI (FF D8). The stream is rewound to just after it, and the state that a
    // short 8-byte read may have set is cleared first.
    if (got >= 2 && start[0] == 0xFF && start[1] == 0xD8) {
        in.clear();
        in.seekg(2);
        return read_jpeg(in, path, bands, error);
    }
    error = path +
            ": a VRT lists the bands of its image, which blockexport reads from PNG and JPEG "
            "files only; for other images use --gcps with gdal_translate";
    return false;
}

}  // namespace velorin
