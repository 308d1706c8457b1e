/*
 * Composes the coefficient block in result_text: block_begin points it at the calibrator's
 * storage, then each vector value and the A line are formatted into value_text and appended in
 * turn.
 */
#include "block.h"

#include <cstdio>
#include <cstring>

#include "block_format.h"
#include "calibrator_state.h"

namespace velorin {

namespace {

// Appends text to result_text, cut rather than written past its end.
void append(const char* text)
{
    std::size_t used = std::strlen(result_text);
    // The string always ends within the storage, so room is at least 1 and snprintf cuts rather
    // than overruns.
    std::size_t room = result_text_size - used;
    std::snprintf(result_text + used, room, "%s", text);
}

}  // namespace

void block_begin(char* storage, std::size_t size)
{
    result_text = storage;
    result_text_size = size;
    // append finds its end with strlen, so the block must start terminated.
    result_text[0] = '\0';
}

void format_block_value(double v)
{
    write_block_value(value_text, value_text_size, v);
}

void block_append_vector(const char* key, const double* values, int count)
{
    write_key_text(value_text, value_text_size, key);
    append(value_text);
    for (int i = 0; i < count; ++i) {
        format_block_value(values[i]);
        append(value_text);
        append(value_separator(i, count));
    }
}

void block_append_a(double a)
{
    write_a_line(value_text, value_text_size, a);
    append(value_text);
}

}  // namespace velorin
