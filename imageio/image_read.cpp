/*
 * Decodes PNG, JPEG and TIFF bytes held in memory into one ink byte per pixel, and reads whole
 * files into memory to feed them. decode picks a decoder from the signature that detect_format
 * finds. Each decoder reads the header and checks the size with size_allowed, then either stops
 * there (header only, for probe_image) or takes the ink memory with allocate and converts every
 * row through ink_of. libpng and libjpeg report errors by longjmp into small helpers that hold
 * only plain data and each set their own setjmp, while libtiff reports through handlers attached
 * to its open options. On any failure the image is reset to empty and error holds one line that
 * starts with the name.
 */
#include "image_read.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/stat.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "ink.h"

namespace velorin::imageio {

namespace {

// Refuses an image with no pixels and any image whose side or area passes max_image_pixels. Each
// side is tested before the product, so width * height is at most 600 million squared and cannot
// wrap in 64 bits. Example: 30,000 x 30,000 passes the side tests but is 900 million pixels, so it
// is refused.
bool size_allowed(std::uint64_t width, std::uint64_t height, const std::string& name,
                  std::string& error)
{
    if (width == 0 || height == 0) {
        error = name + ": the image has no pixels";
        return false;
    }
    if (width > static_cast<std::uint64_t>(max_image_pixels) ||
        height > static_cast<std::uint64_t>(max_image_pixels) ||
        width * height > static_cast<std::uint64_t>(max_image_pixels)) {
        error = name + ": the image is too large (" + std::to_string(width) + " x " +
                std::to_string(height) + " pixels; at most " + std::to_string(max_image_pixels) +
                " pixels are read)";
        return false;
    }
    return true;
}

// Takes the memory for width x height ink values; false with error when the
// machine does not give it.
bool allocate(ink_image& image, int width, int height, const std::string& name,
              std::string& error)
{
    try {
        image.ink.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        image.ink.clear();
        error = name + ": the image is larger than the memory allows (" + std::to_string(width) +
                " x " + std::to_string(height) + " pixels)";
        return false;
    }
    // The size is set only after the memory is taken, so a failed allocation leaves width and
    // height untouched beside an empty ink vector.
    image.width = width;
    image.height = height;
    return true;
}

// Keeps printable ASCII from a library message and turns every other byte into a space, so the
// error stays on one line. It then trims trailing spaces, so "bad data\n" gives "bad data" and an
// empty message gives an empty string.
std::string printable(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        out += c >= 32 && c < 127 ? static_cast<char>(c) : ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// ---- PNG -----------------------------------------------------------------

struct png_source {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
    // Filled by png_fail with the latest libpng error text, and zeroed at construction so that a
    // failure without any text prints as empty.
    char message[200];
};

// Feeds libpng from the memory buffer. The test is written as size - at so that it cannot
// overflow, and at only grows by counts that passed it. A read past the end raises png_error,
// which reaches png_fail and jumps out.
void png_read_bytes(png_structp png, png_bytep out, png_size_t count)
{
    png_source* source = static_cast<png_source*>(png_get_io_ptr(png));
    if (count > source->size - source->at)
        png_error(png, "the file ends before the image does");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// The message is truncated to the 199 characters the buffer holds. png_longjmp never returns: it
// lands in the setjmp of whichever png_ helper is running.
void png_fail(png_structp png, png_const_charp message)
{
    png_source* source = static_cast<png_source*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop the decoding.
void png_warn(png_structp, png_const_charp) {}

struct png_layout {
    png_uint_32 width;
    png_uint_32 height;
    int channels;    // after the transformations: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
    // Each pass of an interlaced image revisits all the rows, so its rows cannot be converted one
    // at a time.
    int passes;      // 1, or 7 for an interlaced image
};

// Reads the header and sets up the transformations to 8-bit grey or RGB,
// with or without alpha. Only plain data lives here, as libpng leaves by
// longjmp on an error.
bool png_header(png_structp png, png_infop info, png_layout* layout)
{
    // A png_error raised anywhere below returns false from this setjmp.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // The png_source given as the error pointer is reused as the I/O pointer, so the reader and
    // the error handler share one struct.
    png_set_read_fn(png, png_get_error_ptr(png), png_read_bytes);
    // Lifts libpng's own width and height limits as far as they go, leaving the size check to
    // size_allowed once the header is read.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    // Expands palette and low-bit grey to 8 bits and turns tRNS into alpha. strip_16 keeps the
    // high byte, so every sample is one byte and there are 1 to 4 channels.
    png_set_expand(png);
    png_set_strip_16(png);
    // Must come before png_read_update_info so that the updated info and the pass count take
    // interlacing into account.
    layout->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    layout->width = png_get_image_width(png, info);
    layout->height = png_get_image_height(png, info);
    layout->channels = png_get_channels(png, info);
    return true;
}

// Reads an interlaced image's passes into buffer, the whole image.
bool png_rows_interlaced(png_structp png, png_infop info, const png_layout* layout,
                         unsigned char* buffer)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    std::size_t row_bytes = static_cast<std::size_t>(layout->width) * layout->channels;
    // On each pass libpng adds that pass's pixels into rows already in buffer, so only after the
    // last pass does buffer hold the full image.
    for (int pass = 0; pass < layout->passes; ++pass)
        for (png_uint_32 y = 0; y < layout->height; ++y)
            png_read_row(png, buffer + y * row_bytes, nullptr);
    // Reads the rest of the file up to its end chunk, so damage after the pixels also fails the
    // read.
    png_read_end(png, info);
    return true;
}

// Two channels are grey plus alpha, and the default branch covers four, RGBA. The alpha goes to
// ink_of, which counts a transparent pixel as paper.
void png_convert_row(const unsigned char* row, int width, int channels, std::uint8_t* out)
{
    for (int x = 0; x < width; ++x) {
        const unsigned char* p = row + static_cast<std::size_t>(x) * channels;
        switch (channels) {
        case 1: out[x] = ink_of(p[0], p[0], p[0]); break;
        case 2: out[x] = ink_of(p[0], p[0], p[0], p[1]); break;
        case 3: out[x] = ink_of(p[0], p[1], p[2]); break;
        default: out[x] = ink_of(p[0], p[1], p[2], p[3]); break;
        }
    }
}

// Reads the rows one at a time (not interlaced) and converts each.
bool png_rows_one_by_one(png_structp png, png_infop info, const png_layout* layout,
                         unsigned char* row, std::uint8_t* ink)
{
    // A plain image is converted row by row from one row buffer straight into the ink values.
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (png_uint_32 y = 0; y < layout->height; ++y) {
        png_read_row(png, row, nullptr);
        png_convert_row(row, static_cast<int>(layout->width), layout->channels,
                        ink + static_cast<std::size_t>(y) * layout->width);
    }
    png_read_end(png, info);
    return true;
}

bool decode_png(std::string_view bytes, const std::string& name, ink_image& image,
                std::string& error, bool header_only)
{
    // The source lives on this stack frame for the whole decode, as libpng holds pointers to it.
    png_source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, {}};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, png_fail, png_warn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Either creation failing is taken as lack of memory; png_destroy_read_struct accepts the null
    // pointers.
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = name + ": the image is larger than the memory allows";
        return false;
    }
    png_layout layout{};
    // Header, then size check, then either the size alone or allocation and pixels: each step runs
    // only when the one before succeeded.
    bool ok = png_header(png, info, &layout);
    if (!ok)
        error = name + ": damaged PNG image: " + printable(source.message);
    else if (!size_allowed(layout.width, layout.height, name, error))
        ok = false;
    else if (header_only) {
        image.width = static_cast<int>(layout.width);
        image.height = static_cast<int>(layout.height);
    } else if (allocate(image, static_cast<int>(layout.width), static_cast<int>(layout.height),
                        name, error)) {
        std::size_t row_bytes = static_cast<std::size_t>(layout.width) * layout.channels;
        std::vector<unsigned char> buffer;
        try {
            // An interlaced image needs the whole image at once, row_bytes * height, up to 4 bytes
            // a pixel, while a plain image needs one row.
            buffer.resize(layout.passes > 1 ? row_bytes * layout.height : row_bytes);
        } catch (const std::bad_alloc&) {
            error = name + ": the image is larger than the memory allows";
            ok = false;
        }
        if (ok && layout.passes > 1) {
            ok = png_rows_interlaced(png, info, &layout, buffer.data());
            if (ok)
                for (png_uint_32 y = 0; y < layout.height; ++y)
                    png_convert_row(buffer.data() + y * row_bytes, image.width, layout.channels,
                                    image.ink.data() + static_cast<std::size_t>(y) * image.width);
        } else if (ok) {
            ok = png_rows_one_by_one(png, info, &layout, buffer.data(), image.ink.data());
        }
        // error is still empty when the failure came from libpng's longjmp rather than from
        // memory, so libpng's own message is used then.
        if (!ok && error.empty())
            error = name + ": damaged PNG image: " + printable(source.message);
    } else {
        ok = false;
    }
    // Reached on every path after creation, success or failure.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        image = ink_image{};
    return ok;
}

// ---- JPEG ----------------------------------------------------------------

struct jpeg_failure {
    // The manager is the first member, so the err pointer libjpeg holds is also a pointer to the
    // whole jpeg_failure, which jpeg_fail casts back.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats libjpeg's message into the buffer, then jumps to the setjmp of the running helper; it
// never returns to libjpeg.
void jpeg_fail(j_common_ptr info)
{
    jpeg_failure* failure = reinterpret_cast<jpeg_failure*>(info->err);
    failure->manager.format_message(info, failure->message);
    std::longjmp(failure->jump, 1);
}

// Warnings (damaged data that libjpeg would paper over, a file that ends
// early) are failures here: a map read from invented pixels is worse than
// none.
void jpeg_warn(j_common_ptr info, int level)
{
    // libjpeg passes -1 for a warning and 0 or more for trace messages, which are dropped.
    if (level < 0)
        jpeg_fail(info);
}

struct jpeg_layout {
    JDIMENSION width;
    JDIMENSION height;
    int channels;
    bool cmyk;
    bool inverted;  // Adobe's CMYK with 255 for no ink
};

bool jpeg_header(jpeg_decompress_struct* info, jpeg_failure* failure, const unsigned char* data,
                 std::size_t size, jpeg_layout* layout)
{
    if (setjmp(failure->jump))
        return false;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    // Asking for grey from YCbCr makes libjpeg decode the luminance alone, which is the ink
    // source. YCCK is converted to CMYK by libjpeg, and anything else is decoded as RGB.
    switch (info->jpeg_color_space) {
    case JCS_GRAYSCALE: info->out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: info->out_color_space = JCS_CMYK; break;
    case JCS_YCbCr: info->out_color_space = JCS_GRAYSCALE; break;  // Y alone, at full resolution
    default: info->out_color_space = JCS_RGB; break;
    }
    layout->width = info->image_width;
    layout->height = info->image_height;
    layout->cmyk = info->out_color_space == JCS_CMYK;
    // An Adobe marker on CMYK data means samples stored with 255 for no ink.
    layout->inverted = layout->cmyk && info->saw_Adobe_marker;
    return true;
}

bool jpeg_start(jpeg_decompress_struct* info, jpeg_failure* failure, jpeg_layout* layout)
{
    if (setjmp(failure->jump))
        return false;
    // Must follow the choice of out_color_space, as output_components is known only after the
    // start.
    jpeg_start_decompress(info);
    layout->channels = info->output_components;
    return true;
}

bool jpeg_rows(jpeg_decompress_struct* info, jpeg_failure* failure, const jpeg_layout* layout,
               unsigned char* row, std::uint8_t* ink)
{
    if (setjmp(failure->jump))
        return false;
    while (info->output_scanline < info->output_height) {
        // output_scanline is the index of the row about to be read, and read_scanlines advances
        // it.
        std::uint8_t* out = ink + static_cast<std::size_t>(info->output_scanline) * layout->width;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(info, rows, 1);
        for (JDIMENSION x = 0; x < layout->width; ++x) {
            const unsigned char* p = row + static_cast<std::size_t>(x) * layout->channels;
            if (layout->channels == 1) {
                // A grey sample is already the luminance, so the ink is 255 minus it.
                out[x] = static_cast<std::uint8_t>(255 - p[0]);
            } else if (layout->cmyk) {
                unsigned c = p[0], m = p[1], yv = p[2], k = p[3];
                if (!layout->inverted) {
                    // After this flip every value holds 255 for no ink, as the inverted samples
                    // already do.
                    c = 255 - c; m = 255 - m; yv = 255 - yv; k = 255 - k;
                }
                // Multiplies each colour by black to get RGB. Example: an Adobe pixel c=m=y=255,
                // k=128 gives 128,128,128, mid grey, while plain CMYK with k=255 flips to k=0 and
                // gives black, full ink.
                out[x] = ink_of(c * k / 255, m * k / 255, yv * k / 255);
            } else {
                out[x] = ink_of(p[0], p[1], p[2]);
            }
        }
    }
    // Checks the end of the data, so a damaged tail still fails the read.
    jpeg_finish_decompress(info);
    return true;
}

bool decode_jpeg(std::string_view bytes, const std::string& name, ink_image& image,
                 std::string& error, bool header_only)
{
    jpeg_decompress_struct info;
    jpeg_failure failure;
    // Zeroes the message, so a failure without any text prints as empty.
    std::memset(&failure, 0, sizeof failure);
    // jpeg_std_error fills the manager first, and the two handlers are replaced afterwards.
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_fail;
    failure.manager.emit_message = jpeg_warn;
    jpeg_create_decompress(&info);
    jpeg_layout layout{};
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    bool ok = jpeg_header(&info, &failure, data, bytes.size(), &layout);
    if (!ok)
        error = name + ": damaged JPEG image: " + printable(failure.message);
    else if (!size_allowed(layout.width, layout.height, name, error))
        ok = false;
    else if (header_only) {
        image.width = static_cast<int>(layout.width);
        image.height = static_cast<int>(layout.height);
    } else if (!allocate(image, static_cast<int>(layout.width), static_cast<int>(layout.height),
                         name, error)) {
        ok = false;
    } else if (!jpeg_start(&info, &failure, &layout)) {
        ok = false;
        error = name + ": damaged JPEG image: " + printable(failure.message);
    } else {
        std::vector<unsigned char> row(static_cast<std::size_t>(layout.width) * layout.channels);
        ok = jpeg_rows(&info, &failure, &layout, row.data(), image.ink.data());
        if (!ok)
            error = name + ": damaged JPEG image: " + printable(failure.message);
    }
    // Reached on every path after creation.
    jpeg_destroy_decompress(&info);
    if (!ok)
        image = ink_image{};
    return ok;
}

// ---- TIFF ----------------------------------------------------------------

struct tiff_source {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
    // Only the first message is kept, as later ones usually follow from it.
    std::string message;  // the first error libtiff reported
};

// Returns fewer bytes than asked near the end and 0 at or past it, which libtiff takes as the end
// of the data.
tmsize_t tiff_read(thandle_t handle, void* out, tmsize_t count)
{
    tiff_source* source = static_cast<tiff_source*>(handle);
    if (count <= 0 || source->at >= source->size)
        return 0;
    std::size_t n = std::min(static_cast<std::size_t>(count), source->size - source->at);
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return static_cast<tmsize_t>(n);
}

// Writing is refused; the file is opened only for reading.
tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return 0; }

// Returns the offset asked for but keeps the cursor within the buffer, so reads there give 0.
// Example: size 1000, at 800, SEEK_CUR 500 returns 1300 with the cursor at 1000. Offsets more than
// 2^40 past the end give -1.
toff_t tiff_seek(thandle_t handle, toff_t offset, int whence)
{
    tiff_source* source = static_cast<tiff_source*>(handle);
    std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source->at : source->size;
    std::uint64_t at = base + offset;
    if (at > source->size + (std::uint64_t{1} << 40))
        return static_cast<toff_t>(-1);
    source->at = static_cast<std::size_t>(std::min<std::uint64_t>(at, source->size));
    return at;
}

int tiff_close(thandle_t) { return 0; }

toff_t tiff_size(thandle_t handle) { return static_cast<tiff_source*>(handle)->size; }

// Returning 0 declines mapping, so libtiff reads everything through tiff_read.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }

void tiff_unmap(thandle_t, void*, toff_t) {}

// Returning non-zero tells libtiff the message is handled, so it does not pass it on to a
// process-wide handler.
int tiff_error(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    tiff_source* source = static_cast<tiff_source*>(user);
    if (source->message.empty()) {
        char text[300];
        std::vsnprintf(text, sizeof text, format, args);
        source->message = printable(text);
        (void)module;
    }
    return 1;
}

int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Rows converted per call of the RGBA interface.
constexpr std::uint32_t tiff_band_rows = 64;

bool decode_tiff(std::string_view bytes, const std::string& name, ink_image& image,
                 std::string& error, bool header_only)
{
    tiff_source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        error = name + ": the image is larger than the memory allows";
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiff_error, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiff_warning, &source);
    // "m" tells libtiff not to map the file, matching tiff_map.
    TIFF* tiff = TIFFClientOpenExt(name.c_str(), "rm", &source, tiff_read, tiff_write, tiff_seek,
                                   tiff_close, tiff_size, tiff_map, tiff_unmap, options);
    TIFFOpenOptionsFree(options);
    // Prefers libtiff's own first message over the fallback text.
    auto damaged = [&](const char* fallback) {
        error = name + ": damaged TIFF image: " +
                (source.message.empty() ? std::string(fallback) : source.message);
    };
    if (!tiff) {
        damaged("cannot be opened");
        return false;
    }
    bool ok = true;
    std::uint32_t width = 0, height = 0;
    // The 1024 bytes are the size libtiff's RGBA functions need for their message.
    char message[1024] = "";
    TIFFRGBAImage rgba;
    // Records whether TIFFRGBAImageEnd is owed for the cleanup below.
    bool begun = false;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
        damaged("no image size");
        ok = false;
    } else if (!size_allowed(width, height, name, error)) {
        ok = false;
    } else if (header_only) {
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
    } else if (!TIFFRGBAImageOK(tiff, message) ||
               !TIFFRGBAImageBegin(&rgba, tiff, 1, message)) {
        error = name + ": TIFF image not read: " + printable(message);
        ok = false;
    } else {
        begun = true;
        // Asks for rows from the top, the ink layout; libtiff's RGBA interface otherwise delivers
        // them from the bottom.
        rgba.req_orientation = ORIENTATION_TOPLEFT;
        if (!allocate(image, static_cast<int>(width), static_cast<int>(height), name, error))
            ok = false;
        std::vector<std::uint32_t> band;
        if (ok) {
            try {
                band.resize(static_cast<std::size_t>(width) * tiff_band_rows);
            } catch (const std::bad_alloc&) {
                error = name + ": the image is larger than the memory allows";
                ok = false;
            }
        }
        for (std::uint32_t row = 0; ok && row < height; row += tiff_band_rows) {
            // The last band may be short. Example: height 150 gives bands at rows 0, 64 and 128 of
            // 64, 64 and 22 rows.
            std::uint32_t rows = std::min(tiff_band_rows, height - row);
            rgba.row_offset = static_cast<int>(row);
            rgba.col_offset = 0;
            if (!TIFFRGBAImageGet(&rgba, band.data(), width, rows)) {
                damaged("the pixels cannot be read");
                ok = false;
                break;
            }
            for (std::uint32_t y = 0; y < rows; ++y) {
                const std::uint32_t* in = band.data() + static_cast<std::size_t>(y) * width;
                std::uint8_t* out = image.ink.data() + static_cast<std::size_t>(row + y) * width;
                for (std::uint32_t x = 0; x < width; ++x)
                    out[x] = ink_of(TIFFGetR(in[x]), TIFFGetG(in[x]), TIFFGetB(in[x]),
                                    TIFFGetA(in[x]));
            }
        }
        // An error libtiff reported while decoding fails the read even when every call returned
        // success; the empty fallback is never used because a message exists.
        if (ok && !source.message.empty()) {
            damaged("");
            ok = false;
        }
    }
    if (begun)
        TIFFRGBAImageEnd(&rgba);
    // Closed on every path after a successful open.
    TIFFClose(tiff);
    if (!ok)
        image = ink_image{};
    return ok;
}

bool decode(std::string_view bytes, const std::string& name, ink_image& image, std::string& error,
            bool header_only, image_format& format)
{
    // Cleared first, so a failed format check leaves the image empty like any other failure.
    image = ink_image{};
    if (!detect_format(bytes, format)) {
        error = name + (bytes.empty() ? ": empty file, not an image"
                                      : ": not a PNG, JPEG or TIFF image");
        return false;
    }
    switch (format) {
    case image_format::png: return decode_png(bytes, name, image, error, header_only);
    case image_format::jpeg: return decode_jpeg(bytes, name, image, error, header_only);
    // detect_format sets only three values, so the default is TIFF.
    default: return decode_tiff(bytes, name, image, error, header_only);
    }
}

}  // namespace

const char* format_name(image_format format)
{
    switch (format) {
    case image_format::png: return "PNG";
    case image_format::jpeg: return "JPEG";
    default: return "TIFF";
    }
}

bool detect_format(std::string_view bytes, image_format& format)
{
    // A view shorter than the signature yields a shorter substring that cannot be equal, so short
    // input simply fails to match.
    auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    using namespace std::string_view_literals;
    // The sv literals keep the embedded NUL bytes, which a plain string literal would end at.
    if (starts("\x89PNG\r\n\x1a\n"sv))
        format = image_format::png;
    else if (starts("\xff\xd8\xff"sv))
        format = image_format::jpeg;
    else if (starts("II*\0"sv) || starts("MM\0*"sv) || starts("II+\0"sv) || starts("MM\0+"sv))
        format = image_format::tiff;
    else
        return false;
    return true;
}

bool probe_image(std::string_view bytes, const std::string& name, image_format& format, int& width,
                 int& height, std::string& error)
{
    ink_image image;
    // With header_only set, no ink memory is taken; only the width and height are filled.
    if (!decode(bytes, name, image, error, true, format))
        return false;
    width = image.width;
    height = image.height;
    return true;
}

bool decode_image(std::string_view bytes, const std::string& name, ink_image& image,
                  std::string& error)
{
    image_format format;
    // The detected format is not needed here and is dropped.
    return decode(bytes, name, image, error, false, format);
}

bool read_whole_file(const std::string& path, std::string& bytes, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    struct stat status;
    // Opening a directory can succeed, so one is refused up front with the text of EISDIR.
    if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        error = path + ": cannot read: " + std::strerror(EISDIR);
        return false;
    }
    bytes.clear();
    try {
        // Reserves only for a regular file of known size within the limit; a pipe or empty file
        // grows by append.
        if (S_ISREG(status.st_mode) && status.st_size > 0 && status.st_size <= max_file_bytes)
            bytes.reserve(static_cast<std::size_t>(status.st_size));
        char chunk[1 << 16];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            // Counts the whole file against max_file_bytes one chunk at a time, stopping before
            // the chunk that would pass it.
            if (static_cast<std::int64_t>(bytes.size() + n) > max_file_bytes) {
                std::fclose(file);
                bytes.clear();
                error = path + ": cannot read: larger than 2 GiB";
                return false;
            }
            bytes.append(chunk, n);
        }
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        bytes.clear();
        error = path + ": cannot read: the file is larger than the memory allows";
        return false;
    }
    // errno is read before fclose, which may change it, and ferror tells a read error apart from
    // the end of the file.
    bool failed = std::ferror(file) != 0;
    int code = errno;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot read: " + std::strerror(code);
        return false;
    }
    return true;
}

bool read_image_file(const std::string& path, ink_image& image, std::string& error)
{
    std::string bytes;
    if (!read_whole_file(path, bytes, error))
        return false;
    // The path serves as the name in decoding errors.
    return decode_image(bytes, path, image, error);
}

}  // namespace velorin::imageio
