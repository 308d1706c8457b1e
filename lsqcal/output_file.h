// Writing the block file whole or not at all.
#pragma once

#include <string>

// The block's text with every "\n" written as "\r\n", as the calibrators
// write their files.
std::string with_crlf(const std::string& text);

// Writes bytes to path so that the file appears whole or not at all: into a
// new temporary file in the same folder (".NAME.lsqcal-PID-N"), flushed to
// disk, then renamed over path. A path that is a symbolic link is followed
// to the file it names, so the link stays a link. A file that existed keeps
// its permission bits; a new one gets 0666 less the umask. On failure the
// temporary file is removed, path is left as it was, and error is one line
// "PATH: cannot write: <reason>".
bool write_file_whole(const std::string& path, const std::string& bytes, std::string& error);
