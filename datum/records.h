// The converter's record mode, ed50conv --records [FILE...]: data files of
// one record per line, each record's ED50 latitude and longitude replaced
// by the WGS84 ones, everything else passed through.
#pragma once

namespace velorin {

// The usage line and the words of --help about the record mode.
extern const char records_usage[];
extern const char records_help[];

// Runs the record mode with the arguments that follow "--records"
// (options, then the files; none or "-" is standard input); returns the
// exit status: 0 when every record was converted, 1 when one failed or a
// file could not be read, 2 for an argument it does not take (one line on
// standard error, nothing converted).
//
// A record is one line, its fields separated by tabs, semicolons, commas
// or blanks: the first of these that the file's first line holds. Fields
// may be quoted as in CSV ("a, b"). The latitude and the longitude are the
// first two fields, the fields that --fields=LAT,LON names (counting from
// 1), or the fields that the file's first line names as its header
// (lat/latitude and lon/long/longitude, in any case; the header is passed
// through; --header makes the first line a header whatever it names).
// Each is replaced by its WGS84 value in decimal degrees
// (--decimals=N, 6 to 12, default 6), written as the dialogue writes it;
// the blanks and quotes around it stay, and so does everything else.
// Empty lines, lines of blanks and lines beginning with "#" pass through.
// A CR LF line end stays CR LF; a last line without a line end gets the
// file's line end. A UTF-8 byte order mark before the first line stays.
//
// A record that cannot be read, or whose latitude or longitude the
// dialogue would refuse, or whose WGS84 position lies beyond 90 or 180, is
// written with "*" for the latitude and the longitude (a missing field is
// added) and named on standard error with its file, line and reason:
//   ed50conv: points.csv:7: latitude '48.1x' is not an angle
// A line longer than record_line_limit is written as "*" alone. At the end,
// "ed50conv: 2 of 1000 records failed" when any did.
int ed50conv_records(int argc, char** argv);

}  // namespace velorin
