#include "output.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "whole_file.h"

bool write_whole(const std::string& path, const std::string& text, std::string& error)
{
    if (path.empty()) {
        int code = 0;
        if (tooling::write_all(STDOUT_FILENO, text, code))
            return true;
        error = std::string("standard output: cannot write: ") + std::strerror(code);
        return false;
    }
    tooling::write_failure failure;
    if (tooling::write_whole(path, text, failure))
        return true;
    if (failure.step == tooling::write_step::create && failure.code == EISDIR)
        error = path + ": is a directory";
    else if (failure.step == tooling::write_step::create)
        error = path + ": cannot create: " + std::strerror(failure.code);
    else
        error = path + ": cannot write: " + std::strerror(failure.code);
    return false;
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
