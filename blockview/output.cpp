#include "output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int most_link_hops = 40;             // as the kernel's own limit
constexpr int most_temporary_names = 100;      // names tried for the temporary file
constexpr std::size_t longest_name_part = 200; // bytes of the file name kept in it
constexpr std::size_t write_chunk = 1 << 20;   // bytes per write call

// Writes every byte to fd; false with err set on a failed write.
bool write_bytes(int fd, const std::string& text, int& err)
{
    std::size_t done = 0;
    while (done < text.size()) {
        std::size_t part = std::min(text.size() - done, write_chunk);
        ssize_t n = ::write(fd, text.data() + done, part);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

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

// Follows symbolic links in the last part of path until it names a file
// that is not a link, or nothing yet. False with err set on a loop.
bool follow_links(std::string& path, int& err)
{
    for (int hop = 0; hop < most_link_hops; ++hop) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            err = errno;
            return false;
        }
        target.resize(static_cast<std::size_t>(length));
        path = !target.empty() && target[0] == '/' ? target : folder_of(path) + "/" + target;
    }
    err = ELOOP;
    return false;
}

bool write_to_standard_output(const std::string& text, std::string& error)
{
    int err = 0;
    if (!write_bytes(STDOUT_FILENO, text, err)) {
        error = std::string("standard output: cannot write: ") + std::strerror(err);
        return false;
    }
    return true;
}

}  // namespace

bool write_whole(const std::string& path, const std::string& text, std::string& error)
{
    if (path.empty())
        return write_to_standard_output(text, error);
    std::string target = path;
    int err = 0;
    if (!follow_links(target, err)) {
        error = path + ": cannot create: " + std::strerror(err);
        return false;
    }
    struct stat old;
    bool exists = stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        error = path + ": is a directory";
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        // A device or a pipe: nothing to replace.
        int fd = open(target.c_str(), O_WRONLY);
        bool ok = fd >= 0 && write_bytes(fd, text, err);
        if (fd < 0)
            err = errno;
        if (fd >= 0 && close(fd) != 0 && ok) {
            err = errno;
            ok = false;
        }
        if (!ok)
            error = path + ": cannot write: " + std::strerror(err);
        return ok;
    }

    std::string folder = folder_of(target);
    std::string name = name_of(target).substr(0, longest_name_part);
    std::string temporary;
    int fd = -1;
    for (int n = 0; n < most_temporary_names && fd < 0; ++n) {
        temporary = folder + "/." + name + "." + std::to_string(getpid()) + "." +
                    std::to_string(n) + ".tmp";
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = path + ": cannot create: " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    if (exists && fchmod(fd, old.st_mode & 07777) != 0) {
        err = errno;
        ok = false;
    }
    ok = ok && write_bytes(fd, text, err);
    if (ok && fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temporary.c_str());
        error = path + ": cannot write: " + std::strerror(err);
    }
    return ok;
}

bool same_file(const std::string& a, const std::string& b)
{
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool standard_output_is(const std::string& path)
{
    struct stat out, file;
    return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &file) == 0 &&
           out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

std::string image_reference(const std::string& image, const std::string& output)
{
    namespace fs = std::filesystem;
    if (output.empty() || fs::path(image).is_absolute())
        return image;
    std::error_code failed;
    fs::path folder = fs::absolute(output, failed).parent_path().lexically_normal();
    fs::path file = fs::absolute(image, failed).lexically_normal();
    if (failed)
        return image;
    fs::path relative = file.lexically_relative(folder);
    return relative.empty() ? file.string() : relative.string();
}

bool reference_found(const std::string& reference, const std::string& output)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::path folder = output.empty() ? fs::current_path(failed)
                                     : fs::absolute(output, failed).parent_path();
    return !failed && fs::exists((folder / reference).lexically_normal(), failed);
}
