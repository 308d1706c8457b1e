// The reading of an angle answer done the plain way, through the C
// library's sscanf: the reference that the project's own, faster reading
// is compared with (differential tests and the conversions fuzz target).
#pragma once

#include <cstdio>
#include <string>

namespace velorin {

// read_angle's verdict on one answer line: commas become points, degrees
// start at 99999999, minutes and seconds at 0, "%lf %lf %lf" reads what it
// can; minutes and seconds must lie in 0 up to 60 (not included), and the
// sum, with the sign of the degrees, in low..high. Lines of more than 79
// characters are refused.
//   "47 30" (-90..90) -> true, 47.5     "47 60" -> false
inline bool reference_angle(std::string line, double low, double high, double& value)
{
    if (line.size() > 79)
        return false;
    for (char& c : line)
        if (c == ',')
            c = '.';
    double degrees = 99999999.0, minutes = 0.0, seconds = 0.0;
    std::sscanf(line.c_str(), "%lf %lf %lf", &degrees, &minutes, &seconds);
    if (!(minutes >= 0) || !(minutes < 60) || !(seconds >= 0) || !(seconds < 60))
        return false;
    double f = (seconds / 60 + minutes) / 60;
    value = degrees < 0 ? degrees - f : degrees + f;
    return low <= value && value <= high;
}

}  // namespace velorin
