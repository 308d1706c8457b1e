/*
 * Formats a find_result as text: the point lines, a CSV report and a JSON report. Each walks
 * result.crossings in the order given. Found crossings get their position to 0.001 px and their
 * measures; missed ones get their reason and detail. Degrees go through degrees_text and pixel
 * values through fixed, so every output prints a value the same way.
 */
#include "output.h"

#include <cmath>
#include <cstdio>

namespace velorin::gridfind {

// %.9f rounds to nine decimals before trimming. So 0.1 + 0.2 prints "0.300000000" and becomes
// "0.3", and 48 prints "48.000000000" and loses its zeros and dot. A tiny negative such as -1e-12
// prints "-0.000000000" and trims to "-0", which is replaced.
std::string degrees_text(double degrees)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.9f", degrees);
    std::string out = text;
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    if (out == "-0")
        out = "0";
    return out;
}

namespace {

// Rounds to the given decimals and drops the sign only from an all-zero result. For example,
// fixed(-0.0004, 3) gives "-0.000" and then "0.000", while fixed(-0.4, 1) keeps "-0.4".
std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    if (out.find_first_not_of("-0.") == std::string::npos && out.front() == '-')
        out.erase(0, 1);
    return out;
}

std::string json_string(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The detail is appended in parentheses only when it is not empty.
std::string reason_words(const crossing& c)
{
    std::string out = reason_text(c.reason);
    if (!c.detail.empty())
        out += " (" + c.detail + ")";
    return out;
}

}  // namespace

// The missed count is crossings.size() minus found. For example, 12 crossings with 10 found give
// "10 crossings found, 2 not".
std::string point_lines(const find_result& result, const std::string& image_name,
                        const graticule_step& step)
{
    std::string out = "# gridfind: " + std::to_string(result.found) + " crossings found, " +
                      std::to_string(result.crossings.size() - static_cast<std::size_t>(result.found)) +
                      " not, in " + image_name + ", step " + degrees_text(step.lat) + "," +
                      degrees_text(step.lon) + " degrees\n";
    for (const crossing& c : result.crossings) {
        // A missed crossing becomes a line starting with "#", with its predicted position to 0.1
        // px only.
        if (c.found)
            out += degrees_text(c.lat) + " " + degrees_text(c.lon) + " " + fixed(c.x, 3) + " " +
                   fixed(c.y, 3) + "\n";
        else
            out += "# not found: " + degrees_text(c.lat) + " " + degrees_text(c.lon) + " near " +
                   fixed(c.x, 1) + " " + fixed(c.y, 1) + ": " + reason_words(c) + "\n";
    }
    return out;
}

std::string csv_report(const find_result& result)
{
    std::string out = "lat,lon,found,x,y,contrast,parallel_angle,meridian_angle,sigma,reason\n";
    for (const crossing& c : result.crossings) {
        out += degrees_text(c.lat) + "," + degrees_text(c.lon) + "," + (c.found ? "1" : "0") +
               "," + fixed(c.x, 3) + "," + fixed(c.y, 3) + ",";
        // Found rows end with an empty reason field. Missed rows leave the four measure fields
        // empty and quote the reason, doubling each quote inside it.
        if (c.found)
            out += fixed(c.contrast, 1) + "," + fixed(c.parallel_angle, 3) + "," +
                   fixed(c.meridian_angle, 3) + "," + fixed(c.sigma, 3) + ",\n";
        else {
            std::string words = reason_words(c);
            std::string quoted = "\"";
            for (char ch : words)
                quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            out += ",,,," + quoted + "\"\n";
        }
    }
    return out;
}

std::string json_report(const find_result& result, const std::string& image_name,
                        const graticule_step& step)
{
    std::string out = "{\n  \"image\": " + json_string(image_name) + ",\n  \"step\": [" +
                      degrees_text(step.lat) + ", " + degrees_text(step.lon) +
                      "],\n  \"found\": " + std::to_string(result.found) +
                      ",\n  \"crossings\": [";
    bool first = true;
    for (const crossing& c : result.crossings) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "    {\"lat\": " + degrees_text(c.lat) + ", \"lon\": " + degrees_text(c.lon) +
               ", \"found\": " + (c.found ? "true" : "false") + ", \"x\": " + fixed(c.x, 3) +
               ", \"y\": " + fixed(c.y, 3);
        if (c.found)
            out += ", \"contrast\": " + fixed(c.contrast, 1) +
                   ", \"parallel_angle\": " + fixed(c.parallel_angle, 3) +
                   ", \"meridian_angle\": " + fixed(c.meridian_angle, 3) +
                   ", \"sigma\": " + fixed(c.sigma, 3) + "}";
        else
            out += ", \"reason\": " + json_string(reason_text(c.reason)) +
                   ", \"detail\": " + json_string(c.detail) + "}";
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace velorin::gridfind
