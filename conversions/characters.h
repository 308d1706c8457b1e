// Character classes of the console input, as the C library's conversions
// see them in the "C" locale. Every routine that reads the dialogue's input
// by hand asks these, so that all of them agree with "%s" and "%lf".
#pragma once

namespace velorin {

// White space as "%s" and "%lf" skip it: blank, tab, line feed, vertical
// tab, form feed and carriage return. c is a character value as read_char
// gives it (0..255), or -1 for the end of input, which is not blank.
//   ' ', '\t', '\n', '\r' -> true     'a', 0, 0xA0, -1 -> false
constexpr bool is_blank(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A decimal digit, '0' to '9'.
//   '0', '9' -> true     'a', '+', 0xB2 (superscript two), -1 -> false
constexpr bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

}  // namespace velorin
