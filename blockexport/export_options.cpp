/*
 * Parses blockexport's command line. A tooling scanner walks argv and hands each option, with its
 * value, to a local reader that records the output kind, the grid and the output name, and passes
 * the other options on to tooling's map reader. After the scan, the output kind is taken from -o's
 * extension when no kind option was given, and the combination is checked. Help and version return
 * before those checks.
 */
#include "export_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "command_line.h"

namespace velorin {

namespace {

std::string lower_extension(const std::string& path)
{
    // Only a dot after the last slash starts an extension, so a dot in a folder name gives none:
    // "out.d/map" gives "". A name ending in a dot gives an empty extension.
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool parse_grid(const std::string& text, int& grid)
{
    // from_chars must consume the whole text, so "9x" and " 9" fail. An empty text fails on its
    // own check, an overflow sets a non-zero status, and a number outside
    // smallest_grid..largest_grid is refused after parsing.
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), grid);
    return status == std::errc() && end == text.data() + text.size() && !text.empty() &&
           grid >= smallest_grid && grid <= largest_grid;
}

const char* kind_option(output_kind kind)
{
    switch (kind) {
    case output_kind::world: return "--world";
    case output_kind::vrt: return "--vrt";
    case output_kind::points: return "--points";
    case output_kind::gcps: return "--gcps";
    // none has no option of its own, so it gives an empty name.
    case output_kind::none: break;
    }
    return "";
}

}  // namespace

const char* const blockexport_usage =
    "Usage: blockexport [OPTION]... BLOCKFILE\n"
    "Write a calibrator's coefficient file as files that GDAL and QGIS read.\n"
    "\n"
    "  --image PATH    the map image; its size is read from the header of a\n"
    "                  PNG, JPEG or TIFF file, and the VRT references it\n"
    "  --size WxH      the map size in pixels (needed without --image, and for\n"
    "                  images other than PNG, JPEG and TIFF)\n"
    "  --world         a world file and a .prj beside it (three-value blocks)\n"
    "  --vrt           a GDAL VRT of the image with ground control points\n"
    "                  (needs a PNG or JPEG --image)\n"
    "  --points        QGIS Georeferencer points\n"
    "  --gcps          -gcp options for gdal_translate, one per line\n"
    "  --grid N        control points per side of the image for --vrt,\n"
    "                  --points and --gcps, 2 to 100 (default 25), closer\n"
    "                  together towards the edges\n"
    "  -o, --output FILE  the output file; without one of the four options\n"
    "                  above its extension chooses: .wld .pgw .jgw .tfw, .vrt,\n"
    "                  .points. Default: named after the image (map.png ->\n"
    "                  map.pgw, map.vrt, map.png.points); --gcps to standard\n"
    "                  output\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Positions are WGS84 longitude and latitude (EPSG:4326). Pixel (0, 0) of\n"
    "a block is the centre of the top left pixel of the image.\n"
    "\n"
    "Exit status: 0 success, 1 unreadable, malformed or unusable file, 2 usage error.\n";

output_kind kind_of_name(const std::string& path)
{
    std::string extension = lower_extension(path);
    if (extension == "wld" || extension == "pgw" || extension == "jgw" || extension == "tfw")
        return output_kind::world;
    if (extension == "vrt")
        return output_kind::vrt;
    if (extension == "points")
        return output_kind::points;
    return output_kind::none;
}

bool parse_export_options(int argc, const char* const* argv, export_options& options,
                          std::string& error)
{
    // Resetting first means a reused options object keeps nothing from an earlier parse.
    options = export_options{};
    auto read = [&](const std::string& name, const std::string& value, std::string& err) {
        output_kind kind = name == "--world"    ? output_kind::world
                           : name == "--vrt"    ? output_kind::vrt
                           : name == "--points" ? output_kind::points
                           : name == "--gcps"   ? output_kind::gcps
                                                : output_kind::none;
        if (kind != output_kind::none) {
            // Repeating the same kind is accepted and only two different kinds clash: --vrt --vrt
            // passes, --vrt --points fails.
            if (options.kind != output_kind::none && options.kind != kind) {
                err = std::string("choose one output: ") + kind_option(options.kind) + " and " +
                      kind_option(kind) + " were both given";
                return false;
            }
            options.kind = kind;
            return true;
        }
        if (name == "--grid") {
            if (!parse_grid(value, options.grid)) {
                err = "--grid: '" + value + "' is not a whole number of points from 2 to 100";
                return false;
            }
            return true;
        }
        if (name == "-o" || name == "--output") {
            if (value.empty()) {
                err = "option '" + name + "' has an empty file name";
                return false;
            }
            options.output_path = value;
            return true;
        }
        // Names not handled above go to tooling's map reader; of the declared valued options,
        // those left are --image and --size.
        return tooling::read_map_option(name, value, options.map, err);
    };
    tooling::command_syntax syntax;
    syntax.valued = {"--image", "--size", "--grid", "-o", "--output"};
    // The four kinds are flags, so the reader receives no value for them and only sets the kind.
    syntax.flags = {"--world", "--vrt", "--points", "--gcps"};
    syntax.operand = "block file";
    syntax.operand_required = true;
    syntax.empty_operand_refused = true;
    tooling::command_line line;
    if (!tooling::scan_command_line(argc, argv, syntax, read, line, error))
        return false;
    options.block_path = line.operand;
    options.help = line.help;
    options.version = line.version;
    // Help and version skip the checks below, so --help works without choosing an output.
    if (options.help || options.version)
        return true;

    // An explicit kind option wins over -o's extension: --gcps -o map.vrt writes a -gcp list into
    // a file named map.vrt.
    if (options.kind == output_kind::none && !options.output_path.empty()) {
        options.kind = kind_of_name(options.output_path);
        if (options.kind == output_kind::none) {
            error = "-o " + options.output_path +
                    ": the name does not say what to write (.wld .pgw .jgw .tfw, .vrt, "
                    ".points); add --world, --vrt, --points or --gcps";
            return false;
        }
    }
    if (options.kind == output_kind::none) {
        error = "no output chosen: give --world, --vrt, --points, --gcps or -o FILE";
        return false;
    }
    // grid stays 0 unless --grid was given, so this refuses only an explicit --grid with a world
    // file, including a world file chosen by -o map.pgw.
    if (options.kind == output_kind::world && options.grid != 0) {
        error = "--grid applies to --vrt, --points and --gcps, not to a world file";
        return false;
    }
    return true;
}

}  // namespace velorin
