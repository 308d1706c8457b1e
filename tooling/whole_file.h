// Output files that appear whole or not at all: the bytes go to a new
// temporary file beside the target (".NAME.PID.N.tmp" in the same folder),
// are flushed to disk, and the temporary file is renamed over the target.
// A symbolic link named as the target is followed, so the file it names is
// replaced and the link stays; a file that existed keeps its permission
// bits, a new one gets 0666 less the umask. A name that leads to an
// existing file that is not a regular file (/dev/null, a pipe, a terminal,
// also through /dev/stdout) is opened by that name and written directly.
// The callers ignore SIGXFSZ (and SIGPIPE), so that a file-size limit or a
// vanished reader makes a write fail with an error instead of ending the
// program with a temporary file left behind.
#pragma once

#include <string>
#include <string_view>

namespace velorin::tooling {

// The step of writing a file that failed, for the caller's message.
enum class write_step {
    create,  // following links, or creating the temporary file
    write,   // writing, keeping the mode, flushing, closing
    rename,  // renaming the temporary file over the target
};

struct write_failure {
    write_step step = write_step::write;
    int code = 0;  // errno; EISDIR (step create) when the target is a folder
};

// The one line that says why writing path failed, in every tool's words:
//   "PATH: is a directory"              step create, EISDIR
//   "PATH: cannot create: <reason>"     step create (a folder missing, a loop of links)
//   "PATH: cannot write: <reason>"      steps write and rename
std::string failure_text(const std::string& path, const write_failure& failure);

// A file written to its temporary name and not yet renamed over its
// target. Going away without commit_file removes the temporary file.
class staged_file {
public:
    staged_file() = default;
    staged_file(staged_file&& other) noexcept;
    staged_file& operator=(staged_file&& other) noexcept;
    staged_file(const staged_file&) = delete;
    staged_file& operator=(const staged_file&) = delete;
    ~staged_file();

    // The file the rename replaces (symbolic links followed).
    const std::string& target() const { return target_; }

private:
    friend bool stage_file(const std::string&, std::string_view, staged_file&, write_failure&);
    friend bool commit_file(staged_file&, write_failure&);
    void discard();

    std::string target_;
    std::string temporary_;  // empty when written directly or committed
};

// Phase one: writes bytes to a temporary file beside path's target and
// flushes it (or, for a target that is not a regular file, writes it
// directly). False with failure set; nothing is left behind then.
bool stage_file(const std::string& path, std::string_view bytes, staged_file& staged,
                write_failure& failure);

// Phase two: renames the temporary file over its target.
bool commit_file(staged_file& staged, write_failure& failure);

// Both phases for one file.
bool write_whole(const std::string& path, std::string_view bytes, write_failure& failure);

// Writes every byte to fd, in pieces, again after EINTR; false with code
// set to errno (EIO for a write that took nothing).
bool write_all(int fd, std::string_view bytes, int& code);

// Follows symbolic links from path until it names a file that is not a
// link, or nothing yet; relative links are taken from the link's folder.
// False with code set on a loop (ELOOP after 40 links) or an unreadable
// link; path is then where the following stopped.
//   "out.svg" -> "maps/out.svg" when out.svg is a link to maps/out.svg
bool follow_links(std::string& path, int& code);

// True when path leads to an existing file that is neither a regular file
// nor a folder: a pipe, a terminal or a device, also through a link such
// as /dev/stdout or /proc/self/fd/1. Such a name is written straight, and
// nothing can be put beside it.
bool is_stream(const std::string& path);

// True when both paths name one existing file (the same device and inode,
// after symbolic links): "cal.txt" and "./link-to-cal.txt" -> true.
bool same_file(const std::string& a, const std::string& b);

// True when standard output is the existing file at path (as in
// "blockview cal.txt >> cal.txt").
bool standard_output_is(const std::string& path);

// True when standard input is the existing file at path (as in
// "lsqcal -o /dev/stdin < points.txt").
bool standard_input_is(const std::string& path);

// An input read whole: the text of file `path`, or of standard input for
// "" and "-" ("standard input" in messages). Reading stops with too_long
// set once the text passes `limit` bytes. A file that cannot be read sets
// error to "NAME: cannot read: REASON". Returns true when the whole text
// was read.
bool read_whole_input(const std::string& path, std::size_t limit, std::string& text,
                      bool& too_long, std::string& error);

}  // namespace velorin::tooling
