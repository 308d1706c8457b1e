#include "banner.h"
#include "console_state.h"
#include "datum_state.h"
#include "ed50.h"
#include "entry.h"
#include "input.h"
#include "output.h"
#include "position.h"
#include "position_batch.h"

namespace velorin {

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
        ed50_position.latitude = read_angle(ed50_latitude_prompt, -latitude_limit, latitude_limit);
        if (exit_requested || input_ended)
            break;
        ed50_position.longitude =
            read_angle(ed50_longitude_prompt, -longitude_limit, longitude_limit);
        if (exit_requested || input_ended)
            break;
        ed50_to_wgs84(ed50_position, wgs84_position);
        output_literal(wgs84_answer_opening);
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

}  // namespace velorin
