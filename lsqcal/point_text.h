// Small text routines shared by the readers of point lists: blanks, case,
// trimming, quoting a field in a message, commas, and the log of bad lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "point_list.h"

namespace velorin::point_text {

// Largest pixel coordinate: the 32-bit range of the calibrators' pixels.
constexpr double largest_pixel = 2147483647.0;
// Bytes of an offending field quoted in a message; the rest is shown as "...".
constexpr std::size_t quoted_limit = 40;

bool is_blank(char c);
bool is_digit(char c);
char upper(char c);
bool equal_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

// Without blanks and tabs at either end (and a CR at the end).
std::string_view trim(std::string_view text);

// The text between quotes for a message: at most quoted_limit bytes,
// control characters and bytes above 0x7e as "?".
std::string quoted(std::string_view text);

// The comma-separated fields of a line, each trimmed: "a, b,,c" -> a, b, "", c.
std::vector<std::string_view> split_commas(std::string_view line);

// Collects the error lines of a list, "NAME:LINE: what", at most
// max_reported_errors of them.
struct error_log {
    std::vector<std::string>& lines;
    const std::string& name;
    long count = 0;

    void add(long line, const std::string& what);
    // A fault of the whole list: "NAME: what".
    void add_whole(const std::string& what);
    // Adds the count of the lines not shown; true when nothing was added.
    bool finish();
};

}  // namespace velorin::point_text
