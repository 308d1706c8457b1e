// The angle in one field of a record (ed50conv --records): a latitude or a
// longitude, and nothing else. Pure code, no process-wide state.
#pragma once

namespace velorin {

// Which coordinate a field holds: it chooses the hemisphere letters and the
// bounds.
enum class coordinate {
    latitude,   // N or S, -90..90
    longitude,  // E or W, -180..180
};

// Why a field is refused.
enum class angle_fault {
    none,
    not_an_angle,            // anything but the forms below
    minutes_or_seconds,      // minutes or seconds of 60 or more
    wrong_hemisphere,        // N or S in a longitude, E or W in a latitude
    out_of_range,            // beyond -90..90 or -180..180 (both inclusive)
};

// Reads the field text from text up to end (the bytes between its
// separators, without the blanks and the quotes around it). The byte at end
// is never a digit or a decimal mark (a separator, a blank, a quote, a line
// end or a zero), and up to 8 bytes from any place before end may be read.
//
// Accepted forms, where D, M and S are decimal numbers without an exponent
// and only the last of them may have a fraction:
//   D          decimal degrees                  48.1315  -3.25  .5
//   D:M, D:M:S degrees, minutes, seconds        48:7:53.4
//   D°M'S"     with marks (° also as the Latin-1 byte 0xB0 and the
//              console's 0xA1, ' also as ′, " also as ″ or ''); the last
//              mark may be left out, blanks may stand around the marks:
//              48°7'53.4"  48° 7' 53.4"  48°7.89'
// with either a sign in front or a hemisphere letter in front or behind
// (upper or lower case, blanks allowed between): 48.1N, N 48.1, 3.25W,
// 3°15'W. S and W are negative. The sign or the letter applies to the
// whole angle: -0:30 is -0.5. The decimal mark is the point, and also the
// comma when comma_is_point (a field of a record that is not
// comma-separated).
//   accepted: "48.1" (48.1), "48:30" (48.5), "48°30'N" (48.5), "3.5W" (-3.5),
//             "-0:30" (-0.5), "47,5" with comma_is_point (47.5)
//   refused:  "", "48.1x", "48;", "4.8e1", "48 30", "48.5:30" (a fraction
//             before the last number), "-48N" (sign and letter), "48:60"
//             (minutes_or_seconds), "48E" as latitude (wrong_hemisphere),
//             "90.5" as latitude (out_of_range)
//
// The value is what the converter's dialogue makes of the same angle typed
// as degrees, minutes and seconds: degrees + (seconds / 60 + minutes) / 60,
// negated for the south and west, the numbers read to the double that
// strtod gives. Returns angle_fault::none and sets value, or the fault and
// leaves value as it was.
angle_fault read_record_angle(const char* text, const char* end, coordinate which,
                              bool comma_is_point, double& value);

}  // namespace velorin
