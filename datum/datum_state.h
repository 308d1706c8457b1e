// Process-wide state of the ED50 converter, defined in datum_state.cpp.
#pragma once

#include "ed50.h"

namespace velorin {

// The position typed in the current round, on ED50; written by the
// converter's dialogue, read by ed50_to_wgs84.
extern geo_position ed50_position;

// The converted position of the current round, on WGS84; written by
// ed50_to_wgs84, read by the dialogue's display.
extern geo_position wgs84_position;

// How many positions of a long piped list the converter takes at once.
constexpr int position_batch_size = 8;

// Positions taken at once from answers already read (the first ones in
// use), on ED50, and their conversions to WGS84.
extern geo_position ed50_batch[position_batch_size];
extern geo_position wgs84_batch[position_batch_size];

// ---------------------------------------------------------- the record mode

// The longest record line, without its line end, that ed50conv --records
// converts; a longer one is refused with its line number.
constexpr int record_line_limit = 65535;

// Bytes of the input read and not yet converted, room for many lines and
// always for a whole line of record_line_limit; followed by 8 bytes that
// hold a zero after the last byte read, so that a number may be read 8 bytes
// at a time up to its end. Written by the record reader (records.cpp) only.
constexpr int record_buffer_size = 262144;
constexpr int record_buffer_padding = 8;
extern char record_buffer[record_buffer_size + record_buffer_padding];

// The highest field number that --fields takes.
constexpr int most_record_fields = 1000;

// What the command line chose; set once by ed50conv_records before the
// first file, read by the record conversion. The fields count from 0;
// record_fields_given says that --fields named them, so that a header does
// not choose others.
extern int record_latitude_field;
extern int record_longitude_field;
extern bool record_fields_given;
extern int record_decimals;  // decimals of the WGS84 degrees, 6 to 12
// --header: the first line of every file is a header, whatever it names.
extern bool record_header_given;

// Records read and records that failed, over all files; written by the
// record conversion, read for the count at the end.
extern long records_read;
extern long records_failed;

}  // namespace velorin
