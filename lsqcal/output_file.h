// Writing the block file whole or not at all.
#pragma once

#include <string>

namespace velorin {

// The block's text with every "\n" written as "\r\n", as the calibrators
// write their files.
std::string with_crlf(const std::string& text);

// Writes bytes to path so that the file appears whole or not at all
// (tooling's whole_file.h: a temporary file beside it renamed over it,
// links followed, the mode of an existing file kept). On failure path is
// left as it was, and error is one line "PATH: cannot write: <reason>".
bool write_file_whole(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace velorin
