// The bands of a PNG or JPEG image as GDAL presents them, read from the
// file's header, so that a VRT can list them: a VRT names every band of
// its source, with its data type, colour and palette.
#pragma once

#include <string>
#include <vector>

namespace velorin {

// GDAL's colour interpretation of a band, as a VRT names it.
enum class band_colour { gray, red, green, blue, alpha, palette };

// The VRT name of a colour: gray -> "Gray", palette -> "Palette".
const char* band_colour_name(band_colour colour);

struct palette_entry {
    int red = 0, green = 0, blue = 0, alpha = 255;
};

struct image_bands {
    const char* data_type = "Byte";     // "Byte", or "UInt16" for 16-bit samples
    std::vector<band_colour> colours;   // one per band, in band order
    std::vector<palette_entry> palette; // for a palette image: its entries
};

// Reads the band layout:
//   PNG, from the IHDR chunk's bit depth and colour type, and for a palette
//   image the PLTE chunk (and the transparency of tRNS) before the first
//   IDAT:  grey -> Gray; RGB -> Red, Green, Blue; palette -> Palette with
//   its entries; grey and alpha -> Gray, Alpha; RGBA -> Red, Green, Blue,
//   Alpha. Byte for bit depths up to 8, UInt16 for 16.
//   JPEG, from the first start-of-frame marker (FFC0..FFCF but FFC4, FFC8,
//   FFCC): 1 component -> Gray, 3 -> Red, Green, Blue; Byte for 8-bit
//   samples, UInt16 for 12-bit.
// Returns false with error "PATH: <reason>" for a file that cannot be read,
// is neither PNG nor JPEG, has a damaged header, or has a layout outside
// the list (a JPEG of 4 components, a palette image without PLTE).
//   an 8-bit RGB PNG -> Byte, {Red, Green, Blue}
//   a 2-bit palette PNG with 3 entries and tRNS 00 -> Byte, {Palette},
//   entries with alpha 0, 255, 255
bool read_image_bands(const std::string& path, image_bands& bands, std::string& error);

}  // namespace velorin
