#include <cstring>

#include "banner.h"
#include "console_state.h"
#include "datum_state.h"
#include "ed50.h"
#include "entry.h"
#include "input.h"
#include "output.h"
#include "position.h"

namespace {

constexpr char latitude_prompt[] = "\nED50-Latitude  : ";
constexpr char longitude_prompt[] = "ED50-Longitude : ";
constexpr char answer_opening[] = "WGS84-Position is ";

// Copies a literal text (without its terminating zero) to out.
template <std::size_t size>
char* put(char* out, const char (&text)[size])
{
    std::memcpy(out, text, size - 1);
    return out + size - 1;
}

// The room one position's rounds take in the output: both prompts, the
// answer and its line end.
constexpr std::size_t round_text_size =
    sizeof latitude_prompt + sizeof longitude_prompt + sizeof answer_opening + position_text_size;

// Takes, from what the input buffer already holds, up to
// position_batch_size positions whose two answer lines are both there
// whole and both accepted, into ed50_batch; returns how many. Stops before
// the first position with a line that is refused, unfinished or not plain,
// which the ordinary rounds then deal with. Never waits for input.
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
        if (judge_buffered_angle(line_end + 1, limit, -longitude_limit, longitude_limit,
                                 position.longitude, line_end) != line_verdict::accepted)
            break;
        next = line_end + 1;
        ++taken;
        if (next == limit)
            break;
    }
    skip_to(next);
    return taken;
}

// Converts and shows the positions that take_buffered_positions took, each
// with the prompts its two answers would have followed: the same text as
// that many ordinary rounds. The positions are converted all at once before
// any is shown, so that the processor works on several at a time.
void convert_batch(int count)
{
    for (int i = 0; i < count; ++i)
        ed50_to_wgs84(ed50_batch[i], wgs84_batch[i]);
    for (int i = 0; i < count; ++i) {
        char* out = output_reserve(round_text_size);
        out = put(out, latitude_prompt);
        out = put(out, longitude_prompt);
        out = put(out, answer_opening);
        out += format_position(out, wgs84_batch[i].latitude, wgs84_batch[i].longitude,
                               position_closing::converter);
        *out++ = '\n';
        output_commit(out);
    }
}

}  // namespace

int ed50conv_dialogue()
{
    // Every byte the converter writes goes through the output buffer, so it
    // is held there until the program waits for input, and a lost standard
    // output ends the program at once instead of after the whole input.
    hold_output();
    print_banner("*             ED50 --> WGS84 Map Coordinate Converter             *\n");
    exit_requested = false;
    output_literal("(Exit Loop by entering E<CR>)\n");
    for (;;) {
        // A long piped list goes here, several positions at a time.
        if (int count = take_buffered_positions(); count > 0) {
            convert_batch(count);
            continue;
        }
        ed50_position.latitude = read_angle(latitude_prompt, -latitude_limit, latitude_limit);
        if (exit_requested || input_ended)
            break;
        ed50_position.longitude = read_angle(longitude_prompt, -longitude_limit, longitude_limit);
        if (exit_requested || input_ended)
            break;
        ed50_to_wgs84(ed50_position, wgs84_position);
        output_literal(answer_opening);
        print_position(wgs84_position.latitude, wgs84_position.longitude,
                       position_closing::converter);
        output_literal("\n");
    }
    // Input that ended mid-dialogue leaves the prompt's line open.
    if (input_ended)
        output_literal("\n");
    output_flush();
    return 0;
}
