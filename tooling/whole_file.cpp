#include "whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velorin::tooling {

namespace {

constexpr int most_link_hops = 40;             // as the kernel's own limit
constexpr int most_temporary_names = 100;      // names tried for the temporary file
constexpr std::size_t longest_name_part = 200; // bytes of the file name kept in it
constexpr std::size_t write_chunk = 1 << 20;   // bytes per write call
constexpr mode_t new_file_mode = 0666;         // less the umask

std::string folder_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool fail(write_failure& failure, write_step step, int code)
{
    failure.step = step;
    failure.code = code;
    return false;
}

// Writes to a device or a pipe, which has nothing to replace.
bool write_directly(const std::string& target, std::string_view bytes, write_failure& failure)
{
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(failure, write_step::write, errno);
    int code = 0;
    bool ok = write_all(fd, bytes, code);
    if (::close(fd) != 0 && ok) {
        code = errno;
        ok = false;
    }
    return ok || fail(failure, write_step::write, code);
}

}  // namespace

staged_file::staged_file(staged_file&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {}))
{
}

staged_file& staged_file::operator=(staged_file&& other) noexcept
{
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
    }
    return *this;
}

staged_file::~staged_file()
{
    discard();
}

void staged_file::discard()
{
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool write_all(int fd, std::string_view bytes, int& code)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t part = std::min(bytes.size() - done, write_chunk);
        ssize_t n = ::write(fd, bytes.data() + done, part);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            code = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool follow_links(std::string& path, int& code)
{
    for (int hop = 0; hop < most_link_hops; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        // st_size of a link is the length of its text (0 on some file systems).
        std::string text(std::max<std::size_t>(static_cast<std::size_t>(info.st_size), 4095) + 1,
                         '\0');
        ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length < 0) {
            code = errno;
            return false;
        }
        text.resize(static_cast<std::size_t>(length));
        path = !text.empty() && text[0] == '/' ? text : folder_of(path) + "/" + text;
    }
    code = ELOOP;
    return false;
}

bool is_stream(const std::string& path)
{
    struct stat named;
    return ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) &&
           !S_ISDIR(named.st_mode);
}

bool stage_file(const std::string& path, std::string_view bytes, staged_file& staged,
                write_failure& failure)
{
    staged = staged_file{};
    // A name that leads to a pipe, a terminal or a device is opened as it
    // is: the kernel follows such a link to the open file, where its text
    // ("pipe:[1234]") names nothing.
    if (is_stream(path)) {
        staged.target_ = path;
        return write_directly(path, bytes, failure);
    }
    std::string target = path;
    int code = 0;
    if (!follow_links(target, code))
        return fail(failure, write_step::create, code);
    staged.target_ = target;
    struct stat old;
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(failure, write_step::create, EISDIR);
    if (exists && !S_ISREG(old.st_mode))
        return write_directly(target, bytes, failure);

    std::string folder = folder_of(target);
    std::string name = name_of(target).substr(0, longest_name_part);
    std::string temporary;
    int fd = -1;
    for (int n = 0; n < most_temporary_names && fd < 0; ++n) {
        temporary = folder + "/." + name + "." + std::to_string(::getpid()) + "." +
                    std::to_string(n) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(failure, write_step::create, errno);
    staged.temporary_ = temporary;  // removed from here on unless renamed

    bool ok = true;
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
        code = errno;
        ok = false;
    }
    ok = ok && write_all(fd, bytes, code);
    if (ok && ::fsync(fd) != 0) {
        code = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        code = errno;
        ok = false;
    }
    if (!ok) {
        staged.discard();
        return fail(failure, write_step::write, code);
    }
    return true;
}

bool commit_file(staged_file& staged, write_failure& failure)
{
    if (staged.temporary_.empty())
        return true;
    if (std::rename(staged.temporary_.c_str(), staged.target_.c_str()) != 0) {
        int code = errno;
        staged.discard();
        return fail(failure, write_step::rename, code);
    }
    staged.temporary_.clear();
    return true;
}

std::string failure_text(const std::string& path, const write_failure& failure)
{
    if (failure.step == write_step::create && failure.code == EISDIR)
        return path + ": is a directory";
    const char* what = failure.step == write_step::create ? ": cannot create: " : ": cannot write: ";
    return path + what + std::strerror(failure.code);
}

bool write_whole(const std::string& path, std::string_view bytes, write_failure& failure)
{
    staged_file staged;
    return stage_file(path, bytes, staged, failure) && commit_file(staged, failure);
}

bool same_file(const std::string& a, const std::string& b)
{
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool standard_output_is(const std::string& path)
{
    struct stat out, file;
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(path.c_str(), &file) == 0 &&
           out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

bool standard_input_is(const std::string& path)
{
    struct stat in, file;
    return ::fstat(STDIN_FILENO, &in) == 0 && ::stat(path.c_str(), &file) == 0 &&
           in.st_dev == file.st_dev && in.st_ino == file.st_ino;
}

bool read_whole_input(const std::string& path, std::size_t limit, std::string& text,
                      bool& too_long, std::string& error)
{
    constexpr std::size_t read_chunk = 1 << 16;  // bytes read at a time
    const bool from_stdin = path.empty() || path == "-";
    const std::string name = from_stdin ? "standard input" : path;
    std::FILE* file = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
    too_long = false;
    if (!file) {
        error = name + ": cannot read: " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[read_chunk];
    std::size_t n;
    while (!too_long && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
        too_long = text.size() > limit;
    }
    const bool ok = !too_long && !std::ferror(file);
    const int code = errno;
    if (!from_stdin)
        std::fclose(file);
    if (!ok && !too_long)
        error = name + ": cannot read: " + std::strerror(code);
    return ok;
}

}  // namespace velorin::tooling
