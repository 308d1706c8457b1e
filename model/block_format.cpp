#include "block_format.h"

#include <cmath>
#include <cstdio>

namespace velorin {

namespace {

// The separator that starts the next line of a long vector: ",\n" and the
// blanks of the key text, so that the next value stands under the first.
constexpr char line_break_separator[] = ",\n                                     ";
static_assert(sizeof line_break_separator - 1 == 2 + key_text_width);

}  // namespace

int write_key_text(char* out, std::size_t size, const char* key)
{
    return std::snprintf(out, size, "%*s%-*s: [", key_indent, "", key_name_width, key);
}

int write_block_value(char* out, std::size_t size, double v)
{
    if (!std::isfinite(v))
        return std::snprintf(out, size, "%*s", value_width, not_finite_text(v));
    return std::snprintf(out, size, "%*.10E", value_width, v + 0.0);
}

const char* value_separator(int index, int count)
{
    if (index == count - 1)
        return "],\n";
    if ((index + 1) % values_per_line == 0 && count > values_per_line)
        return line_break_separator;
    return ", ";
}

int write_a_line(char* out, std::size_t size, double a)
{
    if (!std::isfinite(a))
        return std::snprintf(out, size, "%*s%-*s: %s,\n\n", key_indent, "", key_name_width, key_a,
                             not_finite_text(a));
    return std::snprintf(out, size, "%*s%-*s: %.1f,\n\n", key_indent, "", key_name_width, key_a,
                         a + 0.0);
}

}  // namespace velorin
