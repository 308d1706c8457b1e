#include "wgs84_crs.h"

#include "point_text.h"

namespace velorin {

using namespace point_text;

namespace {

// The WKT reading behind is_geographic_wgs84: the top element's keyword,
// its name (first quoted text) and its identifier (the last ID or
// AUTHORITY element directly inside it).
struct wkt_summary {
    std::string keyword, name, authority, code;
};

// Reads a quoted WKT text starting at text[i] == '"'; a doubled quote
// stands for one quote. Leaves i after the closing quote.
std::string read_quoted(std::string_view text, std::size_t& i)
{
    std::string out;
    ++i;
    while (i < text.size()) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                out += '"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        out += text[i++];
    }
    return out;
}

// The values of an ID or AUTHORITY element: its first two entries, quoted
// or not, with blanks trimmed.
void read_identifier(std::string_view text, std::size_t i, wkt_summary& s)
{
    std::string values[2];
    int n = 0;
    while (i < text.size() && n < 2) {
        char c = text[i];
        if (c == '"') {
            values[n] = read_quoted(text, i);
            continue;
        }
        if (c == ',' || c == ']' || c == '[') {
            ++n;
            if (c != ',')
                break;
        } else if (!is_blank(c)) {
            values[n] += c;
        }
        ++i;
    }
    s.authority = values[0];
    s.code = values[1];
}

wkt_summary summarise_wkt(std::string_view wkt)
{
    wkt_summary s;
    std::size_t open = wkt.find_first_of("[(");
    if (open == std::string_view::npos)
        return s;
    s.keyword = std::string(trim(wkt.substr(0, open)));
    for (char& c : s.keyword)
        c = upper(c);
    int depth = 0;
    bool name_read = false;
    std::size_t word_start = std::string_view::npos;
    for (std::size_t i = open; i < wkt.size();) {
        char c = wkt[i];
        if (c == '"') {
            std::string text = read_quoted(wkt, i);
            if (depth == 1 && !name_read) {
                s.name = text;
                name_read = true;
            }
            continue;
        }
        if (c == '[' || c == '(') {
            if (depth == 1 && word_start != std::string_view::npos) {
                std::string word(trim(wkt.substr(word_start, i - word_start)));
                for (char& w : word)
                    w = upper(w);
                if (word == "ID" || word == "AUTHORITY")
                    read_identifier(wkt, i + 1, s);
            }
            ++depth;
            word_start = std::string_view::npos;
        } else if (c == ']' || c == ')') {
            --depth;
            word_start = std::string_view::npos;
        } else if (c == ',') {
            word_start = i + 1;
        }
        ++i;
    }
    return s;
}

}  // namespace

bool is_geographic_wgs84(std::string_view crs, std::string& description)
{
    std::string_view text = trim(crs);
    description.clear();
    if (text.empty())
        return true;
    if (equal_ignoring_case(text, "EPSG:4326") || equal_ignoring_case(text, "OGC:CRS84") ||
        equal_ignoring_case(text, "CRS:84"))
        return true;
    if (text.find_first_of("[(") == std::string_view::npos) {
        description = std::string(text.substr(0, quoted_limit));
        return false;
    }
    wkt_summary s = summarise_wkt(text);
    if (s.name.empty() && s.authority.empty()) {
        // Brackets, but no CRS lsqcal can name in them (markup, a cut-off
        // text): the text itself, as far as it goes.
        description = "a CRS text lsqcal cannot read (";
        description += text.substr(0, quoted_limit);
        description += ')';
        return false;
    }
    description = '"';
    description += s.name.substr(0, quoted_limit);
    description += '"';
    if (!s.authority.empty()) {
        description += " (";
        description += s.authority;
        description += ':';
        description += s.code;
        description += ')';
    }
    bool geographic = s.keyword == "GEOGCRS" || s.keyword == "GEOGCS" ||
                      s.keyword == "GEOGRAPHICCRS" || s.keyword == "GEODCRS";
    if (!geographic)
        return false;
    if (!s.authority.empty())
        return (equal_ignoring_case(s.authority, "EPSG") && s.code == "4326") ||
               (equal_ignoring_case(s.authority, "OGC") && equal_ignoring_case(s.code, "CRS84"));
    return s.keyword != "GEODCRS" && (s.name == "WGS 84" || s.name == "WGS84");
}

}  // namespace velorin
