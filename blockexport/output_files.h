// Writing blockexport's files: each appears whole or not at all, none
// replaces the block file or the image it was made from, and a symbolic
// link named as an output keeps pointing where it did.
#pragma once

#include <string>
#include <vector>

namespace velorin {

// A file to write: its name as the user gave it or as derived, and its bytes.
struct output_file {
    std::string path;
    std::string bytes;
};

// A file that no output may replace, and what it is for the message
// ("the block file", "the map image").
struct kept_file {
    std::string path;
    std::string role;
};

// The world file that goes with an image: the extension's first and last
// letter and "w" (map.png -> map.pgw, scan.jpeg -> scan.jgw, sheet.tif ->
// sheet.tfw, MAP.PNG -> MAP.PGW); "map" or "map.x" -> "map.wld".
std::string world_file_name(const std::string& image_path);

// The name with its extension replaced (or added): ("map.pgw", ".prj") ->
// "map.prj", ("out", ".prj") -> "out.prj", ("a.b/out", ".vrt") -> "a.b/out.vrt".
std::string with_extension(const std::string& path, const std::string& extension);

// The file a name leads to when it is a symbolic link (followed link by
// link, also when the last one points nowhere yet); the name itself
// otherwise.
std::string link_target(const std::string& path);

// Refuses (false, error one line) when an output names an existing file
// that is one of the kept files (the same device and inode, also through a
// link or another hard link), or when two outputs lead to the same file.
//   "map.png: will not overwrite the map image"
//   "map.prj: two outputs of this run would be the same file"
bool check_outputs(const std::vector<output_file>& outputs, const std::vector<kept_file>& kept,
                   std::string& error);

// Writes every output: all go first to temporary files beside their
// targets (tooling's whole_file.h: links followed, the mode of a replaced
// file kept), and only when all are written and flushed to disk are they
// renamed over their names, in order. On failure returns false with error
// "NAME: cannot create: <reason>", "NAME: cannot write: <reason>" or
// "NAME: is a directory" (tooling::failure_text),
// removes the temporary files, and leaves every output that was not yet
// renamed as it was.
bool write_outputs(const std::vector<output_file>& outputs, std::string& error);

}  // namespace velorin
