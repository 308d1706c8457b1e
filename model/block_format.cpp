#include "block_format.h"

#include <cmath>
#include <cstdio>

namespace {

// The separator that starts the next line of a long vector: ",\n" and the
// blanks of the key text, so that the next value stands under the first.
constexpr char line_break_separator[] = ",\n                                     ";
static_assert(sizeof line_break_separator - 1 == 2 + key_text_width);

// A piece of the block as a string, through one of the writers above.
template <typename Writer>
std::string text_of(Writer write)
{
    char buffer[128];
    int length = write(buffer, sizeof buffer);
    if (length < 0)
        return {};
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    write(text.data(), text.size());
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

const char* not_finite_text(double v)
{
    if (std::isnan(v))
        return "NaN";
    return v < 0 ? "-Inf" : "Inf";
}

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

std::string format_vector(const char* key, const double* values, int count)
{
    std::string text =
        text_of([&](char* out, std::size_t size) { return write_key_text(out, size, key); });
    for (int i = 0; i < count; ++i) {
        text += text_of(
            [&](char* out, std::size_t size) { return write_block_value(out, size, values[i]); });
        text += value_separator(i, count);
    }
    return text;
}

std::string format_block(const calibration& c, key_order order)
{
    // A count outside the vectors' room is cut to it rather than read past.
    const int count = c.terms < 0 ? 0 : c.terms > max_terms ? max_terms : c.terms;
    std::string x = format_vector(key_c_x, c.c_x, count);
    std::string y = format_vector(key_c_y, c.c_y, count);
    std::string lon = format_vector(key_c_long, c.c_long, count);
    std::string lat = format_vector(key_c_lat, c.c_lat, count);
    std::string a = text_of([&](char* out, std::size_t size) { return write_a_line(out, size, c.a); });
    if (order == key_order::geo_first)
        return lon + lat + x + y + a;
    return x + y + lon + lat + a;
}
