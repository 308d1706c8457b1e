// The position display done the plain way, through snprintf: the reference
// that the project's own, faster composition is compared with.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace velorin {

// One coordinate as the position display is meant to show it, through
// snprintf: "%.6f (%d\xa1%d'%.2f\"" of the signed value and the degrees,
// minutes and seconds of its magnitude, with the seconds' carry at a
// ceiling of 60. A negative zero is shown as zero. Degrees beyond 32 bits
// are written as the whole double they are.
inline std::string reference_coordinate(double v)
{
    char text[800];
    double a = std::fabs(v);
    double d = std::trunc(a);
    double mf = (a - d) * 60;
    double m = std::trunc(mf);
    double s = (mf - m) * 60;
    if (std::ceil(s) >= 60) {
        s = 0;
        m = m + 1;
        if (m == 60) {
            m = 0;
            d = d + 1;
        }
    }
    if (d < 2147483648.0)
        std::snprintf(text, sizeof text, "%.6f (%d\xa1%d'%.2f\"", v + 0.0, static_cast<int>(d),
                      static_cast<int>(m), s);
    else
        std::snprintf(text, sizeof text, "%.6f (%.0f\xa1%.0f'%.2f\"", v + 0.0, d, m, s);
    return text;
}

inline std::string reference_position(double latitude, double longitude)
{
    return reference_coordinate(latitude) + (latitude < 0 ? "S), " : "N), ")
           + reference_coordinate(longitude) + (longitude < 0 ? "W)" : "E)");
}

}  // namespace velorin
