// Where the overlay goes: the output file written whole or not at all,
// never over an input, and the image referenced from the output's folder.
#pragma once

#include <string>

// Writes text to the file at path, or to standard output when path is
// empty. A file is written to a temporary file beside it (".NAME.PID.N.tmp"
// in the same folder, with the mode of the file it replaces) and renamed
// over it only when every byte is written and synced, so that a full disk
// or a file-size limit leaves no partial file and an older file as it was.
// A symbolic link is followed: the file it names is replaced, the link
// stays. A path naming something other than a regular file (/dev/null, a
// pipe) is written directly. On failure returns false with error set to
// "PATH: cannot create: <reason>", "PATH: cannot write: <reason>" or
// "PATH: is a directory" ("standard output: cannot write: <reason>").
// Expects SIGPIPE and SIGXFSZ ignored, so that failed writes return errors.
bool write_whole(const std::string& path, const std::string& text, std::string& error);

// True when both paths name one existing file (the same device and inode,
// after symbolic links): "cal.txt" and "./link-to-cal.txt" -> true.
bool same_file(const std::string& a, const std::string& b);

// True when standard output is the existing file at path (as in
// "blockview cal.txt >> cal.txt").
bool standard_output_is(const std::string& path);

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
