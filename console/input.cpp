#include "input.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "output.h"

namespace velorin {

namespace {

// Bytes read from the source and not yet taken by the dialogue.
// Large enough that a long piped list costs few system calls.
// A peeked line may be read 8 bytes at a time up to its line end, so the
// buffer has line_padding bytes more than are ever filled.
constexpr std::size_t input_buffer_size = 65536;
char input_buffer[input_buffer_size + line_padding];
const char* input_next = input_buffer;
const char* input_end = input_buffer;

int input_fd = 0;                          // the descriptor read when memory is not used
bool from_memory = false;                  // a memory block is read instead
const char* memory_data = nullptr;         // the memory block's bytes not yet in the buffer
std::size_t memory_left = 0;
bool source_ended = false;                 // the source has reported its end

// Fills the buffer when it is empty. Returns false at the end of input.
bool refill()
{
    if (input_next < input_end)
        return true;
    if (source_ended)
        return false;
    if (from_memory) {
        if (memory_left == 0) {
            source_ended = true;
            return false;
        }
        // Copied piece by piece as read() would deliver it, so that every
        // line is read from the buffer alike.
        std::size_t piece = memory_left < input_buffer_size ? memory_left : input_buffer_size;
        std::memcpy(input_buffer, memory_data, piece);
        memory_data += piece;
        memory_left -= piece;
        input_next = input_buffer;
        input_end = input_buffer + piece;
        return true;
    }
    // About to wait: whatever the user should see must be out now.
    output_flush();
    for (;;) {
        ssize_t got = ::read(input_fd, input_buffer, input_buffer_size);
        if (got > 0) {
            input_next = input_buffer;
            input_end = input_buffer + got;
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // End of file, or a descriptor that cannot be read: no more input.
        source_ended = true;
        return false;
    }
}

}  // namespace

int read_char()
{
    if (!refill())
        return -1;
    return static_cast<unsigned char>(*input_next++);
}

bool read_line(input_line& line)
{
    line.length = 0;
    line.too_long = false;
    if (!refill()) {
        std::memset(line.text, 0, line_padding);
        return false;
    }
    // Takes the line piece by piece from the buffer: each piece ends at the
    // line end or at the end of what the buffer holds.
    for (;;) {
        std::size_t available = static_cast<std::size_t>(input_end - input_next);
        const char* line_end = static_cast<const char*>(std::memchr(input_next, '\n', available));
        std::size_t piece = line_end != nullptr ? static_cast<std::size_t>(line_end - input_next)
                                                : available;
        std::size_t room = static_cast<std::size_t>(line_size - 1 - line.length);
        if (piece > room)
            line.too_long = true;
        std::size_t kept = piece < room ? piece : room;
        std::memcpy(line.text + line.length, input_next, kept);
        line.length += static_cast<int>(kept);
        input_next += piece;
        if (line_end != nullptr) {
            ++input_next;
            break;
        }
        if (!refill())
            break;
    }
    std::memset(line.text + line.length, 0, line_padding);
    return true;
}

bool peek_buffer(const char*& next, const char*& end)
{
    return refill() && peek_buffered(next, end);
}

bool peek_buffered(const char*& next, const char*& end)
{
    next = input_next;
    end = input_end;
    return input_next < input_end;
}

void skip_to(const char* next)
{
    input_next = next;
}

void input_from_memory(const char* data, std::size_t size)
{
    from_memory = true;
    memory_data = data;
    memory_left = size;
    input_next = input_end = input_buffer;
    source_ended = false;
}

}  // namespace velorin
