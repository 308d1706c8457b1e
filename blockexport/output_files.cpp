/*
 * Derives the names of blockexport's outputs and writes them. check_outputs compares a list of
 * outputs with the kept files and with each other. write_outputs stages every file of a list
 * before renaming any of them.
 */
#include "output_files.h"

#include <filesystem>

#include "whole_file.h"

namespace velorin {

namespace fs = std::filesystem;

namespace {

// Where a name leads once links and "." and ".." are resolved as far as the
// folders exist; for comparing two names of files that do not exist yet.
std::string resolved_name(const std::string& path)
{
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(link_target(path), ec), ec);
    // On any filesystem error the name is compared as given.
    return ec ? path : full.string();
}

}  // namespace

std::string world_file_name(const std::string& image_path)
{
    fs::path path(image_path);
    std::string extension = path.extension().string();  // with its dot
    // A name without a dot, or one like "map.x" whose extension has a single letter, gets ".wld".
    if (extension.size() < 3)
        return with_extension(image_path, ".wld");
    char last = extension.back();
    // Only the last letter's case sets the case of the added w: ".TIF" -> ".TFW", ".Png" ->
    // ".Pgw".
    char w = (last >= 'A' && last <= 'Z') ? 'W' : 'w';
    return with_extension(image_path, std::string(".") + extension[1] + last + w);
}

std::string with_extension(const std::string& path, const std::string& extension)
{
    return fs::path(path).replace_extension(extension).string();
}

std::string link_target(const std::string& path)
{
    std::string target = path;
    int ignored = 0;
    // The int that follow_links fills is not used; only the rewritten name is.
    tooling::follow_links(target, ignored);
    return target;
}

bool check_outputs(const std::vector<output_file>& outputs, const std::vector<kept_file>& kept,
                   std::string& error)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (const kept_file& k : kept) {
            if (tooling::same_file(outputs[i].path, k.path)) {
                error = outputs[i].path + ": will not overwrite " + k.role;
                return false;
            }
        }
        // The later output of each pair is checked against every earlier one. Resolved names catch
        // two names that lead to one file that does not exist yet.
        for (std::size_t j = 0; j < i; ++j) {
            if (tooling::same_file(outputs[i].path, outputs[j].path) ||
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
    tooling::write_failure failure;
    auto fail = [&](const output_file& out) {
        error = tooling::failure_text(out.path, failure);
        return false;
    };
    // Temporary files not renamed are removed when staged goes away.
    std::vector<tooling::staged_file> staged(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (!tooling::stage_file(outputs[i].path, outputs[i].bytes, staged[i], failure))
            return fail(outputs[i]);
    // Renaming starts only after every output is staged, so a failure while staging changes no
    // output. A failed rename leaves the earlier outputs already renamed.
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (!tooling::commit_file(staged[i], failure))
            return fail(outputs[i]);
    return true;
}

}  // namespace velorin
