// The ink of a pixel as gridfind sees it, for every source of pixels: the
// image files read here, and the page's own canvas pixels. Pure code.
#pragma once

#include <cstdint>

namespace velorin::imageio {

// Ink of a colour on white paper: 255 minus its luminance (the weights of
// JPEG's Y, 0.299 R + 0.587 G + 0.114 B, rounded), with a transparent
// pixel blended towards white. The luminance is what a JPEG keeps at full
// resolution (its colour is kept at half), so a coloured line is measured
// where a JPEG leaves it.
//   (255, 255, 255) -> 0   (0, 0, 0) -> 255   (40, 80, 200) -> 173
//   grey 100 at alpha 0 -> 0   black at alpha 51 -> 51
inline std::uint8_t ink_of(unsigned r, unsigned g, unsigned b, unsigned alpha = 255)
{
    unsigned v = (299u * r + 587u * g + 114u * b + 500u) / 1000u;
    v = (v * alpha + 255u * (255u - alpha) + 127u) / 255u;
    return static_cast<std::uint8_t>(255u - v);
}

}  // namespace velorin::imageio
