#include "output_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed at most, as the kernel does (ELOOP beyond).
constexpr int max_link_depth = 40;
// Names tried for the temporary file before giving up.
constexpr int max_temporary_attempts = 100;
constexpr mode_t new_file_mode = 0666;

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

// The file a chain of symbolic links ends at (path itself when it is not a
// link or does not exist); false with errno set for a loop.
bool follow_links(const std::string& path, std::string& target)
{
    target = path;
    for (int depth = 0; depth < max_link_depth; ++depth) {
        struct stat status;
        if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;
        char link[PATH_MAX];
        ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
        if (length < 0)
            return false;
        std::string next(link, static_cast<std::size_t>(length));
        if (next.empty() || next[0] != '/')
            next = folder_of(target) + "/" + next;
        target = next;
    }
    errno = ELOOP;
    return false;
}

bool write_all(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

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
    auto fail = [&](int code) {
        error = path + ": cannot write: " + std::strerror(code);
        return false;
    };
    std::string target;
    if (!follow_links(path, target))
        return fail(errno);
    struct stat existing;
    bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return fail(EISDIR);

    std::string folder = folder_of(target);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < max_temporary_attempts && fd < 0; ++attempt) {
        temporary = folder + "/." + name_of(target) + ".lsqcal-" + std::to_string(getpid()) +
                    "-" + std::to_string(attempt);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
        if (fd < 0 && errno != EEXIST)
            return fail(errno);
    }
    if (fd < 0)
        return fail(EEXIST);

    bool ok = write_all(fd, bytes);
    int code = errno;
    if (ok && exists && fchmod(fd, existing.st_mode & 07777) != 0) {
        ok = false;
        code = errno;
    }
    if (ok && fsync(fd) != 0) {
        ok = false;
        code = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        return fail(code);
    }
    return true;
}
