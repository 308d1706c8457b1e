// The converter's road for a long piped list: the positions whose two
// answer lines the input buffer already holds are taken several at a time,
// converted together and shown with the prompts their answers would have
// followed, the same text as that many ordinary rounds.
#pragma once

#include <cstddef>

#include "position.h"

namespace velorin {

// The converter's dialogue texts, which the ordinary rounds print and the
// batch composes.
constexpr char ed50_latitude_prompt[] = "\nED50-Latitude  : ";
constexpr char ed50_longitude_prompt[] = "ED50-Longitude : ";
constexpr char wgs84_answer_opening[] = "WGS84-Position is ";

// Takes, from what the input buffer already holds, up to
// position_batch_size positions whose two answer lines are both there
// whole and both accepted, into ed50_batch; returns how many. Stops before
// the first position with a line that is refused, unfinished or not plain,
// which the ordinary rounds then deal with. Never waits for input.
int take_buffered_positions();

// Converts and shows the positions that take_buffered_positions took, each
// with the prompts its two answers would have followed: the same text as
// that many ordinary rounds. The positions are converted all at once before
// any is shown, so that the processor works on several at a time.
void convert_batch(int count);

}  // namespace velorin
