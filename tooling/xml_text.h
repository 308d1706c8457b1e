// Text in XML documents the tools write (blockview's SVG, blockexport's
// VRT): UTF-8 decoded character by character, and any bytes made into
// well-formed character data.
#pragma once

#include <string>
#include <string_view>

namespace velorin::tooling {

// The character of text at i, decoded from UTF-8: true with its code and
// its length in bytes; false for a byte that does not start a well-formed
// sequence (an overlong form, a surrogate, beyond U+10FFFF or cut short).
//   "K\xc3\xb6ln" at 1 -> U+00F6, 2 bytes    "M\xfcnchen" at 1 -> false
bool decode_utf8(std::string_view text, std::size_t i, unsigned long& code,
                 std::size_t& length);

// Whether all of text is well-formed UTF-8.
//   "K\xc3\xb6ln" -> true   "sc\xe4n.png" -> false
bool is_utf8(std::string_view text);

// Any bytes as XML character data: &, <, >, " and ' written as entities;
// bytes that are not UTF-8 and characters XML does not allow (control
// characters other than tab and line ends, U+FFFE, U+FFFF) written as the
// replacement character U+FFFD:
//   "a<b & 'c'" -> "a&lt;b &amp; &apos;c&apos;"
//   "M\xfcnchen" -> "M\uFFFDnchen"   "a\x01" -> "a\uFFFD"
std::string xml_escaped(std::string_view text);

}  // namespace velorin::tooling
