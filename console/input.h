// Standard input, read through one fixed buffer. Standard output (the
// output buffer of output.h, then stdout) is flushed exactly when the
// program is about to wait for more input, so every prompt is visible
// before the program waits (also through a pipe), while a batch of answers
// piped in costs no system call per prompt.
#pragma once

#include <cstddef>

namespace velorin {

// One line of the dialogue: at most line_size - 1 characters of text and a
// terminating zero. The line end is not part of the text. A line may hold
// zero bytes and carriage returns; they are ordinary characters.
constexpr int line_size = 80;
// Zero bytes that read_line writes from the terminator on, so that a reader
// may load 8 bytes at once anywhere up to the terminator.
constexpr int line_padding = 8;

struct input_line {
    char text[line_size + line_padding - 1];
    int length;     // characters kept in text, not counting the terminator
    bool too_long;  // the line had more than line_size - 1 characters; its
                    // rest was read and dropped, text holds its beginning
};

// Reads the next line into line. Returns false when standard input had
// ended before a single character of a new line; a last line without a line
// end is still a line.
bool read_line(input_line& line);

// What the buffer holds of input not yet taken, from next up to end,
// filling it first when it is empty; takes nothing. 8 bytes may be loaded
// at any place before end (the bytes from end on are stale). Returns false
// when input has ended. May wait for input, like read_line.
bool peek_buffer(const char*& next, const char*& end);

// What peek_buffer shows, without filling an empty buffer: never waits.
// Returns false when the buffer holds nothing.
bool peek_buffered(const char*& next, const char*& end);

// Takes the input up to next (a place that peek_buffer showed).
void skip_to(const char* next);

// Reads one character; returns it as an unsigned char value, or -1 when
// standard input has ended.
int read_char();

// Where the reader takes its bytes from: standard input (descriptor 0) by
// default. Tests and fuzz targets may hand it a block of memory instead
// (which must outlive the reading); the reader then starts afresh and
// reports the end of input after the block.
void input_from_memory(const char* data, std::size_t size);

}  // namespace velorin
