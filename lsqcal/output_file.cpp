/*
 * Turns the block's LF line ends into CR LF and writes the result through tooling's whole-file
 * writer. A failed write becomes a one-line message built from the failure's errno-style code.
 */
#include "output_file.h"

#include <cstring>

#include "whole_file.h"

namespace velorin {

std::string with_crlf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool write_file_whole(const std::string& path, const std::string& bytes, std::string& error)
{
    tooling::write_failure failure;
    if (tooling::write_whole(path, bytes, failure))
        return true;
    error = path + ": cannot write: " + std::strerror(failure.code);
    return false;
}

}  // namespace velorin
