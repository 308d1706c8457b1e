// The hostile-session generator: a program's valid answers with hostile
// lines mixed in, drawn from a seeded generator, so that every run of the
// stress tests (and every tool that prints the sessions) plays the same
// sessions in the same order.
#pragma once

#include <cstddef>
#include <random>
#include <string>

#include "sessions.h"

namespace velorin {

// The seed each program's sequence of sessions starts from.
constexpr unsigned hostile_seed = 20261211;

// A line of random bytes other than the line end and "/" (so that a junk
// answer at the file-name prompt stays a name inside the run's folder).
inline std::string junk(std::mt19937& random, std::size_t length)
{
    std::string line;
    while (line.size() < length) {
        char c = static_cast<char>(random() & 0xff);
        if (c != '\n' && c != '/')
            line += c;
    }
    return line;
}

inline std::string hostile_line(std::mt19937& random)
{
    static const std::string fixed[] = {
        "", "   ", std::string("\0\0", 2), "abc\r", "1e999", "-1e999", "1e-999", "nan",
        "inf", "-inf", "-", "+", "-1", "2147483648", "-2147483649",
        "99999999999999999999999999", "E", "e", "0x1p3", "47 30 0 junk", "-0 30",
        std::string(100, '9'), "90 0 1", "47 60", ",", "\t\v\f",
    };
    constexpr std::size_t fixed_count = sizeof fixed / sizeof fixed[0];
    std::size_t pick = random() % (fixed_count + 3);
    if (pick < fixed_count)
        return fixed[pick];
    if (pick == fixed_count && random() % 50 == 0)
        return junk(random, 1 << 20);  // now and then a line of a megabyte
    return junk(random, random() % 120);
}

// The next session of the sequence: the answers of a valid session, each
// perhaps preceded by hostile lines or replaced by the exit answer, and
// now and then cut off anywhere.
inline std::string hostile_session(const program_session& session, std::mt19937& random)
{
    std::string input;
    for (const auto& answer : session.answers) {
        while (random() % 10 < 3)
            input += hostile_line(random) + (random() % 4 == 0 ? "\r\n" : "\n");
        input += (random() % 20 == 0 ? std::string("E") : answer) + "\n";
    }
    if (random() % 3 == 0)
        input.resize(random() % (input.size() + 1));
    return input;
}

}  // namespace velorin
