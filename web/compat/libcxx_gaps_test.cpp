// velorin_compat::parse_double, the from_chars of the WebAssembly build,
// against the C++ library's own std::from_chars (libstdc++ here): on odd
// texts and on a million seeded random ones, in the three decimal formats,
// both must end at the same character with the same result code, and give
// the same double, or leave the value untouched, alike.
#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "libcxx_gaps.h"

namespace {

constexpr double untouched = -7.25;  // the value both start from
constexpr int random_texts = 1000000;

std::string random_text(std::mt19937& random)
{
    static const char alphabet[] = "0123456789012345678901234567890123456789"
                                   "....eeEE++--  xXpPiInNfFtTyY()_a";
    std::string text;
    std::size_t length = random() % 30;
    while (text.size() < length)
        text += alphabet[random() % (sizeof alphabet - 1)];
    return text;
}

void expect_same(const std::string& text, std::chars_format format)
{
    const char* first = text.data();
    const char* last = first + text.size();
    double ours = untouched;
    double theirs = untouched;
    auto [our_end, our_code] = velorin_compat::parse_double(first, last, ours, format);
    auto [their_end, their_code] = std::from_chars(first, last, theirs, format);
    SCOPED_TRACE("text '" + text + "', format " + std::to_string(static_cast<int>(format)));
    ASSERT_EQ(their_end - first, our_end - first);
    ASSERT_EQ(static_cast<int>(their_code), static_cast<int>(our_code));
    // The same bits: a sign of zero or of a not-a-number counts too.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(theirs), std::bit_cast<std::uint64_t>(ours));
}

constexpr std::chars_format formats[] = {std::chars_format::general, std::chars_format::fixed,
                                         std::chars_format::scientific};

TEST(ParseDouble, OddTextsAsTheLibraryReadsThem)
{
    const char* const texts[] = {
        "", "-", "+1", " 1", ".", "-.", ".5", "5.", "1e", "1e+", "1e-5", "1E5x", "1e999",
        "-1e999", "1e-999", "4.9e-324", "2e-324", "3e-324", "2.4703282292062327e-324",
        "2.4703282292062328e-324", "1.7976931348623157e308", "1.7976931348623159e308", "0e999",
        "0.000e-999", "inf", "-INF", "infinity", "infinit", "nan", "-nan", "nan(12_ab)", "nan(",
        "nan(1 2)", "0x10", "00012.5000", "47.99999999999999999999999999999999", "90.0000000000001",
    };
    for (const char* text : texts)
        for (auto format : formats)
            expect_same(text, format);
}

TEST(ParseDouble, RandomTextsAsTheLibraryReadsThem)
{
    std::mt19937 random(20261213);
    for (int i = 0; i < random_texts; ++i) {
        std::string text = random_text(random);
        expect_same(text, formats[i % 3]);
    }
}

}  // namespace
