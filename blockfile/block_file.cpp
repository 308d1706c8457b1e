#include "block_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "block_format.h"

namespace velorin {

namespace {

// The keys in the order of block_keys: the four vectors, then A.
constexpr int key_count = block_key_count;
const char* const* const key_names = block_keys;
constexpr int key_index_a = 4;  // index of A in key_names
static_assert(key_count == key_index_a + 1);

// A read position in the text with its line number (from 1).
struct cursor {
    const std::string& text;
    std::size_t pos = 0;
    int line = 1;
};

bool at_end(const cursor& c) { return c.pos >= c.text.size(); }

// Skips blanks, tabs and line ends (CR and LF), counting lines.
void skip_space(cursor& c)
{
    while (!at_end(c)) {
        char ch = c.text[c.pos];
        if (ch == '\n')
            ++c.line;
        else if (ch != ' ' && ch != '\t' && ch != '\r')
            return;
        ++c.pos;
    }
}

// Skips blanks and tabs on the current line only.
void skip_blanks(cursor& c)
{
    while (!at_end(c) && (c.text[c.pos] == ' ' || c.text[c.pos] == '\t'))
        ++c.pos;
}

bool is_name_char(char ch, bool first)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_' ||
           (!first && ch >= '0' && ch <= '9');
}

// A value runs up to a blank, a line end, a comma or a bracket.
std::string read_token(cursor& c)
{
    std::size_t start = c.pos;
    while (!at_end(c) && !std::strchr(" \t\r\n,[]", c.text[c.pos]))
        ++c.pos;
    return c.text.substr(start, c.pos - start);
}

// A piece of the file's text for a message: at most quoted_text_limit
// characters, bytes outside printable ASCII as \xNN, "..." when cut.
//   "abc" -> "abc"   "1\x01" -> "1\\x01"   60 x 'a' -> 40 x 'a' + "..."
std::string excerpt(const std::string& piece)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t shown = std::min(piece.size(), quoted_text_limit);
    for (std::size_t i = 0; i < shown; ++i) {
        unsigned char ch = static_cast<unsigned char>(piece[i]);
        if (ch >= 0x20 && ch < 0x7f) {
            out += static_cast<char>(ch);
        } else {
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 0x0F];
        }
    }
    if (shown < piece.size())
        out += "...";
    return out;
}

// What the next character is, quoted for a message ("end of file" at the end).
std::string found_text(const cursor& c)
{
    if (at_end(c))
        return "end of file";
    char ch = c.text[c.pos];
    if (ch == '\n' || ch == '\r')
        return "end of line";
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7f)
        return "a byte outside printable ASCII";
    return std::string("'") + ch + "'";
}

// How a value text converts.
enum class number_status { ok, not_a_number, out_of_range };

// Converts one value as the calibrators write it: an optional sign, digits
// with an optional point and fraction, an optional exponent; or exactly Inf,
// -Inf or NaN. Accepted: " 1.0000000000E+02" (trimmed), "-4.0E-03", "12",
// "NaN", "4.9E-324" (the least subnormal). Refused as not a number: "1,5",
// "0x10", "inf", "1e", "", "12abc". Refused as out of range: "1e999"
// (beyond the largest double) and "1e-999" (below the least subnormal).
number_status to_number(const std::string& token, double& value)
{
    if (token == "Inf") {
        value = INFINITY;
        return number_status::ok;
    }
    if (token == "-Inf") {
        value = -INFINITY;
        return number_status::ok;
    }
    if (token == "NaN") {
        value = NAN;
        return number_status::ok;
    }
    std::size_t i = 0, n = token.size();
    if (i < n && (token[i] == '+' || token[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && token[i] >= '0' && token[i] <= '9')
        ++i, ++digits;
    if (i < n && token[i] == '.') {
        ++i;
        while (i < n && token[i] >= '0' && token[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return number_status::not_a_number;
    if (i < n && (token[i] == 'E' || token[i] == 'e')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-'))
            ++i;
        std::size_t exponent_digits = 0;
        while (i < n && token[i] >= '0' && token[i] <= '9')
            ++i, ++exponent_digits;
        if (exponent_digits == 0)
            return number_status::not_a_number;
    }
    if (i != n)
        return number_status::not_a_number;
    // from_chars reads no leading plus sign.
    const char* first = token.data() + (token[0] == '+' ? 1 : 0);
    auto [end, status] = std::from_chars(first, token.data() + n, value);
    if (status == std::errc::result_out_of_range)
        return number_status::out_of_range;
    return status == std::errc() && end == token.data() + n ? number_status::ok
                                                            : number_status::not_a_number;
}

// What has been read of a block so far, key by key in the order of
// key_names, and where a refusal goes.
struct block_reading {
    cursor c;
    const std::string& file_name;
    coefficients accepted;
    std::string& error;
    double values[key_count][max_terms] = {};
    int counts[key_count] = {};
    int key_lines[key_count] = {};  // 0 while the key has not been seen

    // Sets error to "NAME:LINE: what" and returns false, for "return fail(...)".
    bool fail(int line, const std::string& what)
    {
        error = file_name + ":" + std::to_string(line) + ": " + what;
        return false;
    }
};

// Reads a key name and the ':' after it; key is its index in key_names.
// Refuses a missing, unknown or repeated key and a missing colon.
bool read_key(block_reading& r, int& key)
{
    cursor& c = r.c;
    int line = c.line;
    std::size_t start = c.pos;
    while (!at_end(c) && is_name_char(c.text[c.pos], c.pos == start))
        ++c.pos;
    std::string name = c.text.substr(start, c.pos - start);
    if (name.empty())
        return r.fail(line, "expected a key (C_X, C_Y, C_Long, C_Lat or A), found " + found_text(c));
    key = 0;
    while (key < key_count && name != key_names[key])
        ++key;
    if (key == key_count)
        return r.fail(line, "unknown key '" + excerpt(name) +
                                "' (expected C_X, C_Y, C_Long, C_Lat or A)");
    if (r.key_lines[key] != 0)
        return r.fail(line, name + " is given twice (first on line " +
                                std::to_string(r.key_lines[key]) + ")");
    r.key_lines[key] = line;
    skip_blanks(c);
    if (at_end(c) || c.text[c.pos] != ':')
        return r.fail(c.line, "expected ':' after " + name + ", found " + found_text(c));
    ++c.pos;
    skip_blanks(c);
    return true;
}

// Reads one value into value; where names it in a message ("C_Y[1]", "A").
// An empty value, a text that is no number and one out of range are
// refused, and so is a coefficient that is not finite when only finite ones
// are accepted.
bool read_value(block_reading& r, const std::string& where, bool coefficient, double& value)
{
    cursor& c = r.c;
    std::string token = read_token(c);
    if (token.empty())
        return r.fail(c.line, where + ": expected a number, found " + found_text(c));
    switch (to_number(token, value)) {
    case number_status::ok:
        break;
    case number_status::not_a_number:
        return r.fail(c.line, where + ": '" + excerpt(token) + "' is not a number");
    case number_status::out_of_range:
        return r.fail(c.line, where + ": '" + excerpt(token) + "' is out of range");
    }
    if (coefficient && r.accepted == coefficients::finite && std::isnan(value))
        return r.fail(c.line, where + " is NaN: the calibration has no usable model");
    if (coefficient && r.accepted == coefficients::finite && std::isinf(value))
        return r.fail(c.line, where + " is infinite: the calibration has no usable model");
    return true;
}

// Reads the bracketed list of a vector key: "[v, v, v]", values separated
// by commas, line breaks free. Refuses a missing bracket, more than
// max_terms values, and a count other than 3 or 9.
bool read_vector(block_reading& r, int key, int key_line)
{
    cursor& c = r.c;
    const std::string name = key_names[key];
    if (at_end(c) || c.text[c.pos] != '[')
        return r.fail(c.line, "expected '[' after '" + name + " :', found " + found_text(c));
    ++c.pos;
    int& count = r.counts[key];
    for (;;) {
        skip_space(c);
        if (count == max_terms)
            return r.fail(c.line, name + " has more than " + std::to_string(max_terms) +
                                      " values; a vector has 3 (affine) or 9 (biquadratic)");
        std::string where = name + "[" + std::to_string(count) + "]";
        if (!read_value(r, where, true, r.values[key][count]))
            return false;
        ++count;
        skip_space(c);
        if (!at_end(c) && c.text[c.pos] == ',') {
            ++c.pos;
            continue;
        }
        if (!at_end(c) && c.text[c.pos] == ']') {
            ++c.pos;
            break;
        }
        return r.fail(c.line, "expected ',' or ']' after " + where + ", found " + found_text(c));
    }
    if (count != affine_terms && count != biquad_terms)
        return r.fail(key_line, name + " has " + std::to_string(count) +
                                    " values; a vector has 3 (affine) or 9 (biquadratic)");
    return true;
}

// After an entry: an optional comma, then nothing but blanks up to the end
// of the line.
bool read_entry_end(block_reading& r, int key)
{
    cursor& c = r.c;
    skip_blanks(c);
    if (!at_end(c) && c.text[c.pos] == ',')
        ++c.pos;
    skip_blanks(c);
    if (!at_end(c) && c.text[c.pos] != '\r' && c.text[c.pos] != '\n')
        return r.fail(c.line, "unexpected " + found_text(c) + " after " + key_names[key]);
    return true;
}

// Every key is there, and the four vectors have the same number of values.
bool check_complete(block_reading& r)
{
    for (int key = 0; key < key_count; ++key)
        if (r.key_lines[key] == 0)
            return r.fail(r.c.line, std::string("missing key ") + key_names[key]);
    for (int key = 1; key < key_index_a; ++key)
        if (r.counts[key] != r.counts[0])
            return r.fail(r.key_lines[key],
                          std::string(key_names[key]) + " has " + std::to_string(r.counts[key]) +
                              " values but C_X (line " + std::to_string(r.key_lines[0]) +
                              ") has " + std::to_string(r.counts[0]));
    return true;
}

std::string too_long(const std::string& name)
{
    return name + ": longer than " + std::to_string(block_file_limit) +
           " bytes; a coefficient file is below 1.3 KB";
}

}  // namespace

bool parse_block(const std::string& text, const std::string& file_name,
                 calibration& result, std::string& error, coefficients accepted)
{
    if (text.size() > block_file_limit) {
        error = too_long(file_name);
        return false;
    }
    block_reading r{cursor{text}, file_name, accepted, error};
    for (;;) {
        skip_space(r.c);
        if (at_end(r.c))
            break;
        int key_line = r.c.line, key = 0;
        if (!read_key(r, key))
            return false;
        bool read = key == key_index_a ? read_value(r, key_names[key], false, r.values[key][0])
                                       : read_vector(r, key, key_line);
        if (!read || !read_entry_end(r, key))
            return false;
    }
    if (!check_complete(r))
        return false;

    result = calibration{};
    result.terms = r.counts[0];
    for (int i = 0; i < result.terms; ++i) {
        result.c_x[i] = r.values[0][i];
        result.c_y[i] = r.values[1][i];
        result.c_long[i] = r.values[2][i];
        result.c_lat[i] = r.values[3][i];
    }
    result.a = r.values[key_index_a][0];
    return true;
}

bool read_block_file(const std::string& path, calibration& result, std::string& error,
                     coefficients accepted)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        error = path + ": is a directory, not a coefficient file";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    // One byte beyond the limit tells a file that is too long.
    std::string text(block_file_limit + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        std::size_t n = std::fread(text.data() + got, 1, text.size() - got, file);
        if (n == 0)
            break;
        got += n;
    }
    int saved = errno;
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot read: " + std::strerror(saved);
        return false;
    }
    if (got > block_file_limit) {
        error = too_long(path);
        return false;
    }
    text.resize(got);
    return parse_block(text, path, result, error, accepted);
}

}  // namespace velorin
