/*
 * Character tests, trimming, quoting and comma splitting all work on string_view, so the fields
 * they return are views into the caller's text and must not outlive it. error_log counts every bad
 * line but keeps only the first max_reported_errors messages. A reader calls add or add_whole for
 * each fault, then finish once; each call of finish with the count over the limit appends another
 * summary line.
 */
#include "point_text.h"

namespace velorin::point_text {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

char upper(char c)
{
    // Only ASCII a-z are changed; every other byte stays as it is, so equal_ignoring_case compares
    // non-ASCII bytes exactly.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    // A CR goes only at the end, which removes the CR of a CR LF line end; a CR in front is kept.
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string quoted(std::string_view text)
{
    std::string out = "'";
    // The limit counts bytes, and every byte of a multibyte character shows as "?".
    for (std::size_t i = 0; i < text.size() && i < quoted_limit; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        out += c < 0x20 || c > 0x7e ? '?' : static_cast<char>(c);
    }
    if (text.size() > quoted_limit)
        out += "...";
    return out + "'";
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

std::vector<std::string_view> split_commas(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (true) {
        std::size_t comma = line.find(',');
        // With no comma, substr(0, npos) takes the whole rest, so a line without commas gives one
        // field, an empty line one empty field, and a trailing comma a last empty field.
        fields.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos)
            return fields;
        line.remove_prefix(comma + 1);
    }
}

void error_log::add(long line, const std::string& what)
{
    // The count grows past the limit so that finish can tell how many were dropped.
    if (++count <= max_reported_errors)
        lines.push_back(name + ":" + std::to_string(line) + ": " + what);
}

void error_log::add_whole(const std::string& what)
{
    if (++count <= max_reported_errors)
        lines.push_back(name + ": " + what);
}

bool error_log::finish()
{
    // With 25 bad lines, 20 are shown and then "NAME: 5 more bad lines not shown".
    if (count > max_reported_errors)
        lines.push_back(name + ": " + std::to_string(count - max_reported_errors) +
                        " more bad lines not shown");
    return count == 0;
}

}  // namespace velorin::point_text
