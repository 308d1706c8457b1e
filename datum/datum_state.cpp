/*
 * Defines the ED50 converter's shared positions, batch arrays, record buffer and record-mode
 * settings, with the record fields defaulting to the first two and six decimals.
 */
#include "datum_state.h"

namespace velorin {

geo_position ed50_position;
geo_position wgs84_position;
geo_position ed50_batch[position_batch_size];
geo_position wgs84_batch[position_batch_size];

char record_buffer[record_buffer_size + record_buffer_padding];
int record_latitude_field = 0;
int record_longitude_field = 1;
bool record_fields_given = false;
int record_decimals = 6;
bool record_header_given = false;
long records_read = 0;
long records_failed = 0;

}  // namespace velorin
