// Random lines as a user types them at an entry prompt, for the tests that
// hold the library's answers against the entry routines: plain numbers,
// degrees minutes seconds, commas, signs, exponents, junk, blanks, carriage
// returns, the exit answer, empty and overlong lines. Never a line end.
#pragma once

#include <random>
#include <string>

namespace velorin {

inline std::string typed_line(std::mt19937& random)
{
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto digits = [&](int most) {
        std::string d;
        for (int i = 0, n = 1 + pick(most); i < n; ++i)
            d += static_cast<char>('0' + pick(10));
        return d;
    };
    auto number = [&]() {
        std::string n;
        switch (pick(6)) {
        case 0: n += '-'; break;
        case 1: n += '+'; break;
        default: break;
        }
        n += digits(pick(4) == 0 ? 12 : 3);
        switch (pick(5)) {
        case 0: n += '.'; n += digits(8); break;
        case 1: n += ','; n += digits(8); break;
        case 2: n += 'e'; n += std::to_string(pick(5) - 2); break;
        default: break;
        }
        return n;
    };
    static const char* const oddities[] = {"", "E", "e", "Exit", " E", "abc", "nan", "inf", "-1",
                                           "0x10", "1e", "\r", "\t", ",5", ".", "-", "12abc",
                                           "2147483648", "-2147483649", "99999999999999999999"};
    if (pick(8) == 0)
        return oddities[pick(static_cast<int>(std::size(oddities)))];
    std::string line;
    for (int i = 0, n = 1 + pick(4); i < n; ++i) {
        line += pick(6) == 0 ? "\t" : std::string(1 + pick(2), ' ');
        line += number();
        if (pick(12) == 0)
            line += oddities[pick(static_cast<int>(std::size(oddities)))];
    }
    if (pick(3) == 0)
        line.erase(0, line.find_first_not_of(" \t"));
    if (pick(20) == 0)
        line += std::string(70 + pick(30), ' ');
    return line;
}

}  // namespace velorin
