// Standard output of the entry routines and the position display, composed
// in one fixed buffer and handed to the C library's stdout in large pieces.
//
// By default every routine hands its text on before it returns, so that it
// interleaves correctly with whatever the caller prints through stdio
// itself. A program whose every byte of output goes through these routines
// (the converter) may keep it in the buffer instead: it is then handed on
// only when the program is about to wait for input, when the buffer is
// full, and when the program ends. Its first failed write then ends the
// program at once (see hold_output).
#pragma once

#include <cstddef>

namespace velorin {

// Room of the buffer; also the most text a single reservation may ask for.
constexpr std::size_t output_buffer_size = 262144;

// Appends length bytes of text.
void output_write(const char* text, std::size_t length);

// Appends a zero-terminated text.
void output_text(const char* text);

// Appends a text given as a string literal, without counting its length.
template <std::size_t size>
void output_literal(const char (&text)[size])
{
    output_write(text, size - 1);
}

// Returns room for at least size bytes (at most output_buffer_size) at the
// end of the buffer; the caller writes its text there and then passes the
// end of what it wrote to output_commit. Nothing else may be written between
// the two calls.
char* output_reserve(std::size_t size);
void output_commit(char* end);

// Ends a routine's output: hands the text on to stdout unless it is held.
void output_done();

// Hands the buffered text to stdout and flushes stdout, as before waiting
// for input or ending the program. Returns false when a write failed (when
// output is held the program has ended by then instead).
bool output_flush();

// Keeps the text in the buffer until output_flush or a full buffer, and
// makes the first failed write to standard output end the program: one line
// on standard error, "<program>: error writing standard output: <reason>",
// and exit status 1, without reading the rest of the input.
void hold_output();

// Back to handing every routine's text on at once (for tests).
void release_output();

}  // namespace velorin
