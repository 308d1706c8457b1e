#include "xml_text.h"

namespace velorin::tooling {

namespace {

// Whether XML 1.0 allows the character, C0 and C1 controls other than tab
// and line ends left out.
bool xml_allowed(unsigned long code)
{
    if (code < 0x20)
        return code == 0x09 || code == 0x0A || code == 0x0D;
    if (code >= 0x7F && code <= 0x9F)
        return false;
    return code != 0xFFFE && code != 0xFFFF;
}

}  // namespace

bool decode_utf8(std::string_view text, std::size_t i, unsigned long& code, std::size_t& length)
{
    unsigned char first = static_cast<unsigned char>(text[i]);
    if (first < 0x80) {
        code = first;
        length = 1;
        return true;
    }
    unsigned long least;
    if (first >= 0xC2 && first <= 0xDF)
        length = 2, code = first & 0x1F, least = 0x80;
    else if (first >= 0xE0 && first <= 0xEF)
        length = 3, code = first & 0x0F, least = 0x800;
    else if (first >= 0xF0 && first <= 0xF4)
        length = 4, code = first & 0x07, least = 0x10000;
    else
        return false;
    if (i + length > text.size())
        return false;
    for (std::size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return false;
        code = code << 6 | (next & 0x3F);
    }
    return code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

bool is_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        unsigned long code = 0;
        std::size_t length = 1;
        if (!decode_utf8(text, i, code, length))
            return false;
        i += length;
    }
    return true;
}

std::string xml_escaped(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned long code = 0;
        std::size_t length = 1;
        if (!decode_utf8(text, i, code, length)) {
            out += "\uFFFD";  // one for each byte that is not UTF-8
            ++i;
            continue;
        }
        if (!xml_allowed(code)) {
            out += "\uFFFD";
            i += length;
            continue;
        }
        switch (code) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

}  // namespace velorin::tooling
