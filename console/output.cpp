#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console_state.h"

namespace velorin {

namespace {

// Text composed and not yet handed to stdout.
char output_buffer[output_buffer_size];
std::size_t output_used = 0;

// Whether text is held until input is awaited (set by hold_output).
bool output_held = false;

// Whether held output has filled the buffer before (see widen_output_pipe).
bool buffer_filled = false;

// Ends the program after a failed write of held output.
[[noreturn]] void end_on_failed_write(int error)
{
    std::fprintf(stderr, "%s: error writing standard output: %s\n", program_name,
                 error != 0 ? std::strerror(error) : "output lost");
    std::exit(1);
}

// Writes the buffer's text straight to descriptor 1, after whatever stdout
// itself still holds; ends the program if anything could not be written.
void write_held()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        end_on_failed_write(errno);
    const char* next = output_buffer;
    std::size_t left = output_used;
    output_used = 0;
    while (left > 0) {
        ssize_t written = ::write(STDOUT_FILENO, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            end_on_failed_write(written < 0 ? errno : 0);
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Held output that fills the buffer is a long list's answers. Through a
// pipe of the kernel's usual 64 KiB each buffer would wait several times
// for the reader to make room, and every wait costs two task switches; a
// pipe of 1 MiB (the size an unprivileged program may ask for) holds four
// buffers. The pipe is only ever widened, and a refusal changes nothing.
void widen_output_pipe()
{
#ifdef F_SETPIPE_SZ
    constexpr int wide_pipe_size = 1048576;
    struct stat status;
    if (::fstat(STDOUT_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)
        && ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ) < wide_pipe_size)
        ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, wide_pipe_size);
#endif
}

// Hands the buffer's text on: held output straight to the descriptor,
// otherwise to stdout, flushing stdout when asked. Returns false when a
// write failed.
bool hand_on(bool flush)
{
    if (output_held) {
        write_held();
        return true;
    }
    bool written = std::fwrite(output_buffer, 1, output_used, stdout) == output_used;
    output_used = 0;
    if (flush)
        written = std::fflush(stdout) == 0 && written;
    return written && !std::ferror(stdout);
}

// Hands the buffer on because it is full.
void hand_on_full_buffer()
{
    if (output_held && !buffer_filled) {
        buffer_filled = true;
        widen_output_pipe();
    }
    hand_on(false);
}

}  // namespace

char* output_reserve(std::size_t size)
{
    if (output_buffer_size - output_used < size)
        hand_on_full_buffer();
    return output_buffer + output_used;
}

void output_commit(char* end)
{
    output_used = static_cast<std::size_t>(end - output_buffer);
}

namespace {

// output_write for text that does not fit the buffer's room: hands the
// buffer on as often as it fills.
[[gnu::noinline]] void write_in_pieces(const char* text, std::size_t length)
{
    while (length > 0) {
        std::size_t room = output_buffer_size - output_used;
        if (room == 0) {
            hand_on_full_buffer();
            room = output_buffer_size;
        }
        std::size_t part = length < room ? length : room;
        std::memcpy(output_buffer + output_used, text, part);
        output_used += part;
        text += part;
        length -= part;
    }
}

}  // namespace

void output_write(const char* text, std::size_t length)
{
    if (length > output_buffer_size - output_used) {
        write_in_pieces(text, length);
        return;
    }
    std::memcpy(output_buffer + output_used, text, length);
    output_used += length;
}

void output_text(const char* text)
{
    output_write(text, std::strlen(text));
}

void output_done()
{
    if (!output_held)
        hand_on(false);
}

bool output_flush()
{
    return hand_on(true);
}

void hold_output()
{
    output_held = true;
}

void release_output()
{
    hand_on(false);
    output_held = false;
}

}  // namespace velorin
