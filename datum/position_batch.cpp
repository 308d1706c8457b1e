/*
 * Serves the dialogue's fast road. take_buffered_positions parses latitude and longitude line
 * pairs already held by the input buffer into ed50_batch without waiting. convert_batch then
 * converts them into wgs84_batch and writes each position with the same prompts and answer that an
 * ordinary round would print. The dialogue must call convert_batch with the count that was just
 * returned, before it reads any more input.
 */
#include "position_batch.h"

#include <cstring>

#include "datum_state.h"
#include "ed50.h"
#include "entry.h"
#include "input.h"
#include "output.h"

namespace velorin {

namespace {

// Copies a literal text (without its terminating zero) to out.
template <std::size_t size>
char* put(char* out, const char (&text)[size])
{
    std::memcpy(out, text, size - 1);
    // Returning the position after the copied bytes lets the calls be chained.
    return out + size - 1;
}

// The room one position's rounds take in the output: both prompts, the
// answer and its line end.
constexpr std::size_t round_text_size = sizeof ed50_latitude_prompt + sizeof ed50_longitude_prompt
                                        + sizeof wgs84_answer_opening + position_text_size;

}  // namespace

int take_buffered_positions()
{
    const char* next = nullptr;
    const char* limit = nullptr;
    if (!peek_buffered(next, limit))
        return 0;
    int taken = 0;
    while (taken < position_batch_size) {
        geo_position& position = ed50_batch[taken];
        const char* line_end = nullptr;
        if (judge_buffered_angle(next, limit, -latitude_limit, latitude_limit,
                                 position.latitude, line_end) != line_verdict::accepted)
            break;
        // The longitude's line begins one byte past the end of the latitude line.
        if (judge_buffered_angle(line_end + 1, limit, -longitude_limit, longitude_limit,
                                 position.longitude, line_end) != line_verdict::accepted)
            break;
        // A position counts only once both of its lines are accepted. If the longitude is refused,
        // its latitude stays unconsumed for the ordinary rounds.
        next = line_end + 1;
        ++taken;
        if (next == limit)
            break;
    }
    // Consumes exactly the lines of the positions taken; when none is taken, next is still where
    // peeking began.
    skip_to(next);
    return taken;
}

void convert_batch(int count)
{
    for (int i = 0; i < count; ++i)
        ed50_to_wgs84(ed50_batch[i], wgs84_batch[i]);
    for (int i = 0; i < count; ++i) {
        // Reserves the whole round at once; the sizeof terms also count each literal's terminating
        // zero.
        char* out = output_reserve(round_text_size);
        out = put(out, ed50_latitude_prompt);
        out = put(out, ed50_longitude_prompt);
        out = put(out, wgs84_answer_opening);
        out += format_position(out, wgs84_batch[i].latitude, wgs84_batch[i].longitude,
                               position_closing::converter);
        *out++ = '\n';
        output_commit(out);
    }
}

}  // namespace velorin
