// Where the overlay goes: the output file written whole or not at all,
// never over an input, and the image referenced from the output's folder.
#pragma once

#include <string>

namespace velorin {

// Writes text to the file at path whole or not at all (tooling's
// whole_file.h: a temporary file renamed over it, links followed, the mode
// kept; a pipe or a terminal written straight). On failure returns false
// with error set to "PATH: cannot create: <reason>", "PATH: cannot write:
// <reason>" or "PATH: is a directory". (Standard output is the tool
// frame's: tool_frame::deliver.)
bool write_whole(const std::string& path, const std::string& text, std::string& error);

// The reference to image from an SVG written to output, so that a browser
// opening the SVG finds the image: image relative to output's folder, both
// taken as absolute paths and normalised without following links (as a
// browser resolves a relative URL). An absolute image path, or no output
// (standard output), leaves image as given.
//   image "maps/a.png", output "out/check.svg" -> "../maps/a.png"
//   image "a.png", output "check.svg" -> "a.png"
std::string image_reference(const std::string& image, const std::string& output);

// Whether the reference from the folder of output (the working folder for
// standard output) names an existing file.
bool reference_found(const std::string& reference, const std::string& output);

}  // namespace velorin
