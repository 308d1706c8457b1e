/*
 * Writes a tool's messages and output. one_line turns any message into a single printable line,
 * and say adds the tool's name and writes the result to standard error. fail, usage_error and
 * deliver each turn a message or the output into the exit status the tool returns, and set_up_tool
 * runs the shared process start-up.
 */
#include "tool_frame.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "process_start.h"
#include "whole_file.h"
#include "xml_text.h"

namespace velorin::tooling {

namespace {

// Appends each byte as \xHH in upper-case hex, so a newline becomes \x0A.
void append_escaped(std::string& line, std::string_view bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char ch : bytes) {
        line += "\\x";
        line += hex[ch >> 4];
        line += hex[ch & 0x0F];
    }
}

}  // namespace

std::string one_line(std::string_view message)
{
    std::string line;
    line.reserve(message.size());
    for (std::size_t i = 0; i < message.size();) {
        unsigned char ch = static_cast<unsigned char>(message[i]);
        unsigned long code = 0;
        std::size_t length = 1;
        // Only bytes from 0x80 up are passed to the UTF-8 decoder. A valid sequence is kept whole
        // unless it encodes U+0080..U+009F, which is escaped byte by byte, so U+009B becomes
        // \xC2\x9B.
        if (ch >= 0x80 && decode_utf8(message, i, code, length)) {
            if (code >= 0x80 && code <= 0x9F)
                append_escaped(line, message.substr(i, length));
            else
                line += message.substr(i, length);
            i += length;
            continue;
        }
        // A byte that does not start valid UTF-8 is judged on its own: controls below 0x20, DEL
        // and lone bytes 0x80..0x9F are escaped, while other high bytes such as Latin-1 letters
        // pass unchanged.
        if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F))
            append_escaped(line, message.substr(i, 1));
        else
            line += static_cast<char>(ch);
        ++i;
    }
    return line;
}

void tool_frame::say(std::string_view message) const
{
    // The outcome of the write is dropped, because a message that cannot reach standard error has
    // no other place to be reported.
    std::string line = std::string(identity_.name) + ": " + one_line(message) + "\n";
    int ignored = 0;
    write_all(STDERR_FILENO, line, ignored);
}

int tool_frame::fail(int status, std::string_view message) const
{
    say(message);
    return status;
}

int tool_frame::usage_error(std::string_view message) const
{
    return fail(status_usage,
                std::string(message) + " (see " + std::string(identity_.name) + " --help)");
}

int tool_frame::deliver(std::string_view text) const
{
    int code = 0;
    if (write_all(STDOUT_FILENO, text, code))
        return status_done;
    // code holds the errno that write_all reports; strerror turns it into the text of the message.
    return fail(status_failed, std::string("standard output: cannot write: ") + std::strerror(code));
}

void set_up_tool()
{
    start_process();
}

std::string version_text(const tool_identity& identity)
{
    return std::string(identity.name) + " (Velorin map calibrators) " +
           std::string(identity.version) + "\n";
}

}  // namespace velorin::tooling
