#include "datum_state.h"

geo_position ed50_position;
geo_position wgs84_position;
geo_position ed50_batch[position_batch_size];
geo_position wgs84_batch[position_batch_size];
