// The block as strings, for the tools around the dialogues. Kept apart from
// the buffer writers (block_format.cpp), so that the dialogue programs,
// which use only those, link no string code.
#include <string>

#include "block_format.h"

namespace velorin {

namespace {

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

}  // namespace velorin
