/*
 * Finds the pixel size of a map, either from the --size option or from the header of the --image
 * file. read_map_option stores what these two options give in a map_source. map_size then uses the
 * --size pair if it was given, and otherwise calls read_image_size, which looks at the file's
 * first bytes to choose the PNG, JPEG or TIFF reader. Every accepted size passes through set_size,
 * so both sides end up in 1..largest_map_side, and every refusal leaves a one-line message in
 * error.
 */
#include "map_size.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if VELORIN_HAVE_TIFF
#include <tiffio.h>
#endif

namespace velorin {

namespace tooling {

namespace {

constexpr unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int png_header_bytes = 24;     // signature, IHDR length and type, width, height
constexpr unsigned long largest_dimension = largest_map_side;  // larger sizes are taken as damage

// Reads the given number of bytes as one unsigned number, most significant byte first: {0x01,
// 0x02} gives 258. Callers pass at most 4 bytes, so the value fits in unsigned long.
unsigned long big_endian(const unsigned char* p, int bytes)
{
    unsigned long value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// Writes to width and height only when both sides are accepted; on false the outputs keep their
// old values. The upper bound of 2^30 keeps both casts to int exact.
bool set_size(unsigned long w, unsigned long h, int& width, int& height)
{
    if (w == 0 || h == 0 || w > largest_dimension || h > largest_dimension)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Walks the JPEG segments from just after the start-of-image marker.
bool jpeg_size(std::FILE* file, int& width, int& height)
{
    // Each pass reads one marker and does one of three things: returns at the first frame header,
    // steps over a marker that has no length, or seeks past the segment body.
    for (;;) {
        int byte = std::fgetc(file);
        if (byte != 0xFF)
            return false;
        int marker;
        do  // fill bytes 0xFF may stand before a marker
            marker = std::fgetc(file);
        while (marker == 0xFF);
        if (marker == EOF || marker == 0xD9 || marker == 0xDA)
            return false;  // end of image or scan data before any frame header
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;  // markers without a length
        unsigned char length_bytes[2];
        if (std::fread(length_bytes, 1, 2, file) != 2)
            return false;
        // The segment length counts its own two bytes, which is why a length below 2 is refused
        // and the seek below moves by length - 2.
        long length = static_cast<long>(big_endian(length_bytes, 2));
        if (length < 2)
            return false;
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                     marker != 0xCC;
        if (frame) {
            unsigned char header[5];  // precision, height, width
            // A frame segment must hold these 5 bytes plus its 2 length bytes, so a length below 7
            // is taken as damage.
            if (length < 7 || std::fread(header, 1, 5, file) != 5)
                return false;
            // Width is read at offset 3 and height at offset 1, the reverse of the order in which
            // set_size takes them.
            return set_size(big_endian(header + 3, 2), big_endian(header + 1, 2), width,
                            height);
        }
        if (std::fseek(file, length - 2, SEEK_CUR) != 0)
            return false;
    }
}

// The first 4 bytes of a TIFF (42) or BigTIFF (43) file in either byte order.
bool is_tiff(const unsigned char* head, std::size_t got)
{
    return got >= 4 && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) &&
                         head[3] == 0) ||
                        (head[0] == 'M' && head[1] == 'M' && head[2] == 0 &&
                         (head[3] == 42 || head[3] == 43)));
}

#if VELORIN_HAVE_TIFF
// The size of the first image of a TIFF file, by libtiff, which says
// nothing on standard error.
bool tiff_size(const std::string& path, int& width, int& height)
{
    // These handlers apply to the whole process in libtiff; with both set to null, a failure
    // reaches the user only as the caller's one-line error.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return false;
    std::uint32_t w = 0, h = 0;
    // Both tags must be present; a missing one leaves ok false and the file is refused.
    bool ok = TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w) == 1 &&
              TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h) == 1;
    TIFFClose(tiff);
    return ok && set_size(w, h, width, height);
}
#endif

constexpr std::int64_t largest_size = largest_map_side;  // pixels per side of --size

// Whole pixels of one side of --size: 1 .. largest_size.
bool parse_side(const std::string& size_text, const std::string& text, int& side,
                std::string& error)
{
    // 64 bits in every build, so a side beyond 32 bits is "above the limit"
    // also where long has 32 bits (WebAssembly).
    std::int64_t value = 0;
    // from_chars accepts no leading '+', no spaces and no "0x" prefix, so "+5" or " 5" get the
    // "not WIDTHxHEIGHT" message.
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // whole needs the parse to reach the end of the text: "12ab" stops at 'a', so whole is false.
    bool whole = !text.empty() && end == text.data() + text.size();
    std::string prefix = "--size: '" + size_text + "': ";
    // A run of digits too large even for 64 bits, such as 99999999999999999999, gets this message;
    // a value that fits in 64 bits but exceeds 2^30 is caught further down.
    if (whole && status == std::errc::result_out_of_range) {
        error = prefix + text + " is out of range (at most " + std::to_string(largest_size) +
                " pixels per side)";
        return false;
    }
    if (!whole || status != std::errc()) {
        error = "--size: '" + size_text + "' is not WIDTHxHEIGHT in whole pixels (e.g. 4000x3000)";
        return false;
    }
    // "0" and negative numbers such as "-3" parse as whole numbers and are refused here.
    if (value < 1) {
        error = prefix + "a side must be at least 1 pixel";
        return false;
    }
    if (value > largest_size) {
        error = prefix + text + " pixels is above the limit of " + std::to_string(largest_size) +
                " (2^30) per side";
        return false;
    }
    side = static_cast<int>(value);
    return true;
}

bool parse_size(const std::string& text, int& width, int& height, std::string& error)
{
    // Splits at the first 'x' or 'X': "4000x3000" gives "4000" and "3000", while "4x5x6" gives "4"
    // and "5x6", which parse_side refuses.
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        error = "--size: '" + text + "' is not WIDTHxHEIGHT in whole pixels (e.g. 4000x3000)";
        return false;
    }
    // The && stops at the first bad side, so error describes that side; width may already be
    // written when height fails.
    return parse_side(text, text.substr(0, x), width, error) &&
           parse_side(text, text.substr(x + 1), height, error);
}

}  // namespace

bool read_map_option(const std::string& name, const std::string& value, map_source& map,
                     std::string& error)
{
    // Names other than these two fall through to the final true without touching map, so a caller
    // may pass every option here.
    if (name == "--image") {
        if (value.empty()) {
            error = "option '--image' has an empty file name";
            return false;
        }
        map.image_path = value;
        return true;
    }
    if (name == "--size")
        return parse_size(value, map.width, map.height, error);
    return true;
}

bool reads_tiff_sizes()
{
    // VELORIN_HAVE_TIFF is a 0 or 1 preprocessor value; it converts to the bool returned.
    return VELORIN_HAVE_TIFF;
}

bool read_image_size(const std::string& path, int& width, int& height, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    // Reads at most 24 bytes; got records how many the file actually had, so the checks below also
    // work on short files.
    unsigned char head[png_header_bytes];
    std::size_t got = std::fread(head, 1, sizeof head, file);
    bool ok = false;
    // A PNG needs all 24 bytes, with "IHDR" at bytes 12..15; a file that has the signature but is
    // shorter than that is reported as damaged.
    if (got >= 8 && std::memcmp(head, png_signature, sizeof png_signature) == 0) {
        ok = got == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0 &&
             set_size(big_endian(head + 16, 4), big_endian(head + 20, 4), width, height);
        if (!ok)
            error = path + ": damaged PNG header";
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        // The JPEG walk restarts just after the two start bytes, because fread has already moved
        // the position up to 24 bytes further.
        ok = std::fseek(file, 2, SEEK_SET) == 0 && jpeg_size(file, width, height);
        if (!ok)
            error = path + ": no frame size found in the JPEG header";
    } else if (is_tiff(head, got)) {
#if VELORIN_HAVE_TIFF
        // tiff_size opens the path again through libtiff; the FILE opened here only served to
        // recognise the format.
        ok = tiff_size(path, width, height);
        if (!ok)
            error = path + ": no image size found in the TIFF header";
#else
        error = path + ": this build does not read TIFF headers; give the map size with "
                       "--size WxH";
#endif
    } else {
        error = path + ": not a PNG, JPEG or TIFF file; give the map size with --size WxH";
    }
    // Reached on every branch, so the file is closed whether or not a size was found.
    std::fclose(file);
    return ok;
}

map_size_found map_size(const map_source& map, int& width, int& height, std::string& error)
{
    // A nonzero width means --size was read, and it takes precedence over --image when both are
    // given.
    if (map.width != 0) {
        width = map.width;
        height = map.height;
        return map_size_found::yes;
    }
    if (map.image_path.empty()) {
        error = "the map size is unknown: give --image PATH or --size WxH";
        return map_size_found::not_given;
    }
    return read_image_size(map.image_path, width, height, error) ? map_size_found::yes
                                                                 : map_size_found::unreadable;
}

}  // namespace tooling

}  // namespace velorin
