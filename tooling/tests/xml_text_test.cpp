// XML text: UTF-8 decoded, any bytes made well-formed character data.
#include <gtest/gtest.h>
#include <string>

#include "xml_text.h"

namespace velorin {

namespace {

TEST(XmlText, EscapesAnyBytesAsWellFormedCharacterData)
{
    EXPECT_EQ("a&lt;b &amp; &apos;c&apos; &quot;d&quot; &gt;", tooling::xml_escaped("a<b & 'c' \"d\" >"));
    // UTF-8 passes; each byte that is not UTF-8 (Latin-1 \xfc, a lone
    // continuation byte, an overlong slash C0 AF, a surrogate ED A0 80, a
    // cut sequence) and each control character becomes U+FFFD.
    const struct {
        std::string text, xml;
    } cases[] = {
        {"K\xc3\xb6ln \xe2\x86\x92 \xf0\x9f\x97\xba", "K\xc3\xb6ln \xe2\x86\x92 \xf0\x9f\x97\xba"},
        {"M\xfcnchen", "M\uFFFDnchen"},
        {"a\x80z", "a\uFFFDz"},
        {"\xc0\xaf", "\uFFFD\uFFFD"},
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"end\xe2\x86", "end\uFFFD\uFFFD"},
        {std::string("a\x01\x1b\x7f\0b", 6), "a\uFFFD\uFFFD\uFFFD\uFFFDb"},
        {"\xc2\x85", "\uFFFD"},          // U+0085, a C1 control
        {"\xef\xbf\xbe", "\uFFFD"},     // U+FFFE, not a character
        {"tab\tline\n", "tab\tline\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.xml, tooling::xml_escaped(c.text)) << c.text;
}

TEST(XmlText, TellsUtf8FromOtherBytes)
{
    const struct {
        std::string text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"scan.png", true},
        {"K\xc3\xb6ln/\xe2\x86\x92.png", true},
        {"sc\xe4n.png", false},       // Latin-1
        {"\xc0\xaf", false},          // an overlong slash
        {"\xed\xa0\x80", false},      // a surrogate
        {"end\xe2\x86", false},       // cut short
        {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.utf8, tooling::is_utf8(c.text)) << c.text;
}

}  // namespace

}  // namespace velorin
