// velorin_compat::parse_double and format_double, the from_chars and
// to_chars of the WebAssembly build, against the C++ library's own (libstdc++
// here). Reading: on odd texts and on a million seeded random ones, in the
// three decimal formats, both must end at the same character with the same
// result code, and give the same double, or leave the value untouched,
// alike. Writing: the same text for every double the tools may write.
#include <bit>
#include <cmath>
#include <iterator>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "libcxx_gaps.h"

namespace velorin {

namespace {

constexpr double untouched = -7.25;  // the value both start from
constexpr int random_texts = 1000000;
constexpr int random_doubles = 100000;  // each written three ways through printf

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

// A double of any magnitude: a random bit pattern (now and then an
// infinity or a NaN), a whole number, or a short decimal such as a
// coordinate or a residual.
double random_double(std::mt19937_64& random)
{
    switch (random() % 3) {
    case 0:
        return std::bit_cast<double>(random());
    case 1:
        return static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000);
    default:
        return static_cast<double>(static_cast<std::int64_t>(random() % 20000001) - 10000000)
               / std::pow(10.0, static_cast<double>(random() % 12));
    }
}

std::string written(std::to_chars_result result, char* text)
{
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("(too large)");
}

TEST(FormatDouble, WritesAsTheLibraryWrites)
{
    using velorin_compat::double_form;
    const double odd[] = {0.0, -0.0, 1e22, 1e23, 1.5e-7, 0.0001, 2.675, 5e-324,
                          1.7976931348623157e308, 123456789012345680.0, 0.1, 1.0 / 3.0};
    std::mt19937_64 random(20261212);
    for (int i = 0; i < random_doubles; ++i) {
        double value = i < static_cast<int>(std::size(odd)) ? odd[i] : random_double(random);
        char ours[400], theirs[400];
        SCOPED_TRACE(std::to_string(i));
        ASSERT_EQ(written(std::to_chars(theirs, theirs + sizeof theirs, value), theirs),
                  written(velorin_compat::format_double(ours, ours + sizeof ours, value,
                                                        double_form::shortest),
                          ours));
        ASSERT_EQ(written(std::to_chars(theirs, theirs + sizeof theirs, value,
                                        std::chars_format::fixed),
                          theirs),
                  written(velorin_compat::format_double(ours, ours + sizeof ours, value,
                                                        double_form::shortest_fixed),
                          ours));
        int precision = static_cast<int>(random() % 7);
        ASSERT_EQ(written(std::to_chars(theirs, theirs + sizeof theirs, value,
                                        std::chars_format::fixed, precision),
                          theirs),
                  written(velorin_compat::format_double(ours, ours + sizeof ours, value,
                                                        double_form::fixed_digits, precision),
                          ours));
    }
}

}  // namespace

}  // namespace velorin
