// The "%lf" conversion of glibc's scanf family, in the project's own code,
// so that every build (also one on another C library) reads an answer line
// to the same doubles as the native programs on glibc do.
#pragma once

namespace velorin {

// Reads one "%lf" field of the text at p exactly as glibc's sscanf does:
// white space is skipped, then the longest text that may belong to a
// number is taken, by these rules (letters in either case):
//   an optional sign; then "nan", or "inf" optionally continued to
//   "infinity"; or "0x" and hexadecimal digits with one point and a binary
//   exponent "p" [sign] digits; or decimal digits with one point and an
//   exponent "e" [sign] digits. An exponent mark is taken only after a
//   digit, its sign only right after it.
// The value is that of the longest valid number at the start of the text
// taken (strtod's value: correctly rounded, ties to even; beyond the range
// of doubles an infinity, below it zero), and the field ends after all the
// text taken. Returns that end, or nullptr when the field fails and nothing
// is assigned: no number can be read at all, a sign alone, "0x" without a
// digit, or a "nan" or "infinity" that breaks off.
//   "12e 5"  -> 12, ends before " 5"      "0x." -> 0, ends after "."
//   "1.5.5"  -> 1.5, ends before ".5"     "infx" -> inf, ends before "x"
//   "nan(1)" -> nan, ends before "(1)"    "0x", "-", ".e5", "infinit" -> fails
const char* scan_double_field(const char* p, double& value);

}  // namespace velorin
