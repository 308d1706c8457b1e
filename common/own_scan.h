// Reading a whole number from an answer line exactly as this machine's
// glibc reads it with sscanf(text, "%ld", &value) and its 64-bit long, in
// plain 64-bit arithmetic: the same result in every build, also where long
// has 32 bits (WebAssembly) or the C library reads differently.
#pragma once

#include <cstdint>

// Reads a decimal whole number at the start of text (zero-terminated) as
// sscanf "%ld" does: white space skipped (space, \t, \n, \v, \f, \r), an
// optional sign, then decimal digits up to the first other character; the
// rest of the text is ignored. A number beyond the 64-bit range gives the
// nearest end of it, INT64_MAX or INT64_MIN, as glibc's conversion does.
// Returns what sscanf returns: 1 with value set when a number was read;
// 0, value untouched, when the text holds something else (a letter, a sign
// followed by no digit, also a sign at the very end); -1 (EOF), value
// untouched, when the text ends before anything but white space.
//   "  -12abc" -> 1, -12    "+7" -> 1, 7    "- 7" -> 0    "-" -> 0    " " -> -1
//   "0x1f" -> 1, 0          "99999999999999999999" -> 1, INT64_MAX
int scan_whole_number(const char* text, std::int64_t& value);
