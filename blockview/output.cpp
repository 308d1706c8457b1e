/*
 * Places the overlay's output: writes it whole through the tooling helper, turning a failure into
 * a message, and works out how an SVG at the output path refers to the image. image_reference and
 * reference_found both resolve from the output's folder, so a reference made by the first can be
 * checked by the second.
 */
#include "output.h"

#include <filesystem>

#include "whole_file.h"

namespace velorin {

bool write_whole(const std::string& path, const std::string& text, std::string& error)
{
    tooling::write_failure failure;
    if (tooling::write_whole(path, text, failure))
        return true;
    error = tooling::failure_text(path, failure);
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
    // lexically_relative is empty when no relative path exists, so the absolute path is used
    // instead.
    return relative.empty() ? file.string() : relative.string();
}

bool reference_found(const std::string& reference, const std::string& output)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::path folder = output.empty() ? fs::current_path(failed)
                                     : fs::absolute(output, failed).parent_path();
    // Any error from either lookup counts as not found.
    return !failed && fs::exists((folder / reference).lexically_normal(), failed);
}

}  // namespace velorin
