#include "output_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int most_links = 40;           // links followed before giving up, as the kernel does
constexpr int temporary_attempts = 100;  // names tried for a temporary file

struct file_identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

file_identity identity_of(const std::string& path)
{
    file_identity id;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

bool same_file(const file_identity& a, const file_identity& b)
{
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// Where a name leads once links and "." and ".." are resolved as far as the
// folders exist; for comparing two names of files that do not exist yet.
std::string resolved_name(const std::string& path)
{
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(link_target(path), ec), ec);
    return ec ? path : full.string();
}

bool write_all(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

struct pending_file {
    std::string name;       // as the user knows it
    std::string target;     // what the rename replaces
    std::string temporary;  // written, not yet renamed
};

void remove_temporaries(const std::vector<pending_file>& pending, std::size_t from)
{
    for (std::size_t i = from; i < pending.size(); ++i)
        ::unlink(pending[i].temporary.c_str());
}

// Creates and fills a new temporary file in the folder of target.
bool write_temporary(const output_file& out, pending_file& file, std::string& error)
{
    fs::path target(file.target);
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    int fd = -1;
    for (int attempt = 0; attempt < temporary_attempts && fd < 0; ++attempt) {
        file.temporary = folder + "/.blockexport-" + std::to_string(::getpid()) + "-" +
                         std::to_string(attempt) + ".tmp";
        fd = ::open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = out.path + ": cannot create: " + std::strerror(errno);
        return false;
    }
    bool ok = write_all(fd, out.bytes) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        error = out.path + ": cannot write: " + std::strerror(saved);
        ::unlink(file.temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string world_file_name(const std::string& image_path)
{
    fs::path path(image_path);
    std::string extension = path.extension().string();  // with its dot
    if (extension.size() < 3)
        return with_extension(image_path, ".wld");
    char last = extension.back();
    char w = (last >= 'A' && last <= 'Z') ? 'W' : 'w';
    return with_extension(image_path, std::string(".") + extension[1] + last + w);
}

std::string with_extension(const std::string& path, const std::string& extension)
{
    return fs::path(path).replace_extension(extension).string();
}

std::string link_target(const std::string& path)
{
    std::string current = path;
    for (int i = 0; i < most_links; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)) || ec)
            return current;
        fs::path next = fs::read_symlink(current, ec);
        if (ec)
            return current;
        current = next.is_absolute() ? next.string()
                                     : (fs::path(current).parent_path() / next).string();
    }
    return current;
}

bool check_outputs(const std::vector<output_file>& outputs, const std::vector<kept_file>& kept,
                   std::string& error)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        file_identity out = identity_of(outputs[i].path);
        for (const kept_file& k : kept) {
            if (same_file(out, identity_of(k.path))) {
                error = outputs[i].path + ": will not overwrite " + k.role;
                return false;
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (same_file(out, identity_of(outputs[j].path)) ||
                resolved_name(outputs[i].path) == resolved_name(outputs[j].path)) {
                error = outputs[i].path + ": two outputs of this run would be the same file";
                return false;
            }
        }
    }
    return true;
}

bool write_outputs(const std::vector<output_file>& outputs, std::string& error)
{
    std::vector<pending_file> pending;
    for (const output_file& out : outputs) {
        pending_file file;
        file.name = out.path;
        file.target = link_target(out.path);
        if (!write_temporary(out, file, error)) {
            remove_temporaries(pending, 0);
            return false;
        }
        pending.push_back(file);
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (::rename(pending[i].temporary.c_str(), pending[i].target.c_str()) != 0) {
            error = pending[i].name + ": cannot create: " + std::strerror(errno);
            remove_temporaries(pending, i);
            return false;
        }
    }
    return true;
}
