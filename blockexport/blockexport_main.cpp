// blockexport: writes a coefficient file as a world file, a GDAL VRT with
// ground control points, QGIS Georeferencer points or a -gcp list.
// Exit status 0 on success, 1 for a file that cannot be read or written or
// is malformed or unusable, 2 for a usage error; every failure is one line
// on standard error.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "block_file.h"
#include "control_points.h"
#include "export_formats.h"
#include "export_options.h"
#include "image_bands.h"
#include "map_size.h"
#include "output_files.h"
#include "tool_frame.h"
#include "usable_area.h"
#include "whole_file.h"
#include "xml_text.h"

using namespace velorin;

namespace fs = std::filesystem;

namespace {

using tooling::status_done;
using tooling::status_failed;
using tooling::status_usage;

// Why a step refused the run: the status and the one line that says why.
struct refusal {
    int status = status_failed;
    std::string message;
};

bool refuse(refusal& r, int status, std::string message)
{
    r.status = status;
    r.message = std::move(message);
    return false;
}

// What the run works over: the block, the map's size, and for a VRT the
// bands of its image.
struct export_input {
    calibration block;
    int width = 0, height = 0;  // pixels
    image_bands bands;          // a VRT's only
};

// The image as a VRT at vrt_path references it: relative to the folder of
// the file the VRT really is (vrt_path's links followed, for a reader
// opening the link finds the VRT there and takes names from its folder),
// both folders with their links resolved so that ".." climbs where the
// system will climb; the image's own file name kept. Absolute when no
// relative path leads there.
//   VRT out/map.vrt, image scans/map.png -> "../scans/map.png"
//   VRT link.vrt -> d/out.vrt, image d/scan.png -> "scan.png"
vrt_source source_for(const std::string& image_path, const std::string& vrt_path)
{
    vrt_source source;
    std::error_code ec;
    fs::path image = fs::absolute(image_path, ec);
    fs::path image_folder = fs::weakly_canonical(image.parent_path(), ec);
    fs::path vrt_folder =
        fs::weakly_canonical(fs::absolute(link_target(vrt_path), ec).parent_path(), ec);
    fs::path relative = image_folder.lexically_relative(vrt_folder);
    if (ec || relative.empty()) {
        source.reference = image.lexically_normal().string();
        source.relative = false;
    } else {
        source.reference = (relative / image.filename()).lexically_normal().string();
    }
    return source;
}

// The first control point whose position is not finite, or nullptr.
const ground_control_point* first_not_finite(const std::vector<ground_control_point>& points)
{
    for (const ground_control_point& p : points)
        if (!std::isfinite(p.longitude) || !std::isfinite(p.latitude))
            return &p;
    return nullptr;
}

bool has_control_character(const std::string& text)
{
    for (unsigned char ch : text)
        if (ch < 0x20 || ch == 0x7F)
            return true;
    return false;
}

// Step 1: what the options ask for needs what they give: a VRT its image,
// an output a name (given, or made from the image's).
bool check_request(const export_options& options, refusal& r)
{
    if (options.kind == output_kind::vrt && options.map.image_path.empty())
        return refuse(r, status_usage, "a VRT references the map image: give --image PATH");
    if (options.output_path.empty() && options.map.image_path.empty() &&
        options.kind != output_kind::gcps)
        return refuse(r, status_usage,
                      "name the output with -o FILE, or give --image PATH to name it after "
                      "the image");
    return true;
}

// Step 2: the block, the map's size and a VRT's bands, and the check that
// the block is usable over the map. A VRT lists the bands of the image, so
// it takes PNG and JPEG images only, whatever --size says; its size must
// be the image's.
bool read_input(const export_options& options, export_input& input, refusal& r)
{
    std::string error;
    if (!read_block_file(options.block_path, input.block, error))
        return refuse(r, status_failed, error);
    const tooling::map_source& map = options.map;
    if (options.kind == output_kind::vrt) {
        int image_width = 0, image_height = 0;
        if (!read_image_bands(map.image_path, input.bands, error) ||
            !tooling::read_image_size(map.image_path, image_width, image_height, error))
            return refuse(r, status_failed, error);
        if (map.width != 0 && (image_width != map.width || image_height != map.height))
            return refuse(r, status_failed,
                          map.image_path + ": the image is " + std::to_string(image_width) + "x" +
                              std::to_string(image_height) + " pixels, not the " +
                              std::to_string(map.width) + "x" + std::to_string(map.height) +
                              " of --size");
    }
    if (tooling::map_size_found found =
            tooling::map_size(map, input.width, input.height, error);
        found != tooling::map_size_found::yes)
        return refuse(r, found == tooling::map_size_found::not_given ? status_usage : status_failed,
                      error);
    tooling::geo_box box = tooling::image_geo_box(input.block, input.width, input.height);
    if (!box.ok)
        return refuse(r, status_failed,
                      tooling::no_usable_area_message(options.block_path, box.fault));
    return true;
}

// Step 3a: a world file and its .prj, for an affine block.
bool plan_world_file(const export_options& options, const export_input& input,
                     std::vector<output_file>& outputs, refusal& r)
{
    if (input.block.terms != affine_terms)
        return refuse(r, status_failed,
                      options.block_path +
                          ": nine values per vector (a biquadratic model); a world file holds "
                          "only an affine one: write a VRT with control points (--vrt)");
    std::string path = options.output_path.empty() ? world_file_name(options.map.image_path)
                                                   : options.output_path;
    // The .prj is named after the world file and lies beside it; a
    // terminal, a pipe or a device has no folder to hold it ("/dev/stdout.prj").
    if (tooling::is_stream(path))
        return refuse(r, status_usage,
                      "-o " + path + ": a world file goes with a .prj beside it, so -o must "
                                     "name a file, not a terminal, pipe or device");
    outputs.push_back({path, world_file_text(input.block)});
    outputs.push_back({with_extension(path, ".prj"), prj_text()});
    return true;
}

// Step 3b: a VRT of the image with the control points; the image's name
// must be text XML can hold.
bool plan_vrt(const export_options& options, const export_input& input,
              const std::vector<ground_control_point>& points, std::vector<output_file>& outputs,
              refusal& r)
{
    const std::string& image = options.map.image_path;
    std::string path =
        options.output_path.empty() ? with_extension(image, ".vrt") : options.output_path;
    vrt_source source = source_for(image, path);
    if (has_control_character(source.reference))
        return refuse(r, status_failed,
                      image + ": a control character in the name cannot be written into the VRT");
    if (!tooling::is_utf8(source.reference))
        return refuse(r, status_failed,
                      image + ": the name is not UTF-8 text and cannot be written into the VRT "
                              "(an XML file); rename the image or the folders on the way to it");
    source.bands = input.bands;
    source.width = input.width;
    source.height = input.height;
    outputs.push_back({path, vrt_text(source, points)});
    return true;
}

// Step 3: the files to write, each with its bytes; a path left empty is
// standard output (--gcps without -o).
bool plan_outputs(const export_options& options, const export_input& input,
                  std::vector<output_file>& outputs, refusal& r)
{
    if (options.kind == output_kind::world)
        return plan_world_file(options, input, outputs, r);
    int per_side = options.grid != 0 ? options.grid : default_grid;
    std::vector<ground_control_point> points =
        sample_control_points(input.block, input.width, input.height, per_side);
    if (const ground_control_point* p = first_not_finite(points))
        return refuse(r, status_failed,
                      options.block_path + ": C_Long and C_Lat give no finite position at pixel " +
                          exact_decimal(p->pixel) + ", line " + exact_decimal(p->line));
    if (options.kind == output_kind::vrt)
        return plan_vrt(options, input, points, outputs, r);
    if (options.kind == output_kind::points) {
        std::string path = options.output_path.empty() ? options.map.image_path + ".points"
                                                       : options.output_path;
        outputs.push_back({path, points_text(points)});
    } else {
        outputs.push_back({options.output_path, gcp_list_text(points)});
    }
    return true;
}

// The work of blockexport: the steps in turn, then the files written, none
// over an input.
int export_block(const tooling::tool_frame& tool, const export_options& options)
{
    refusal r;
    export_input input;
    std::vector<output_file> outputs;
    if (!check_request(options, r) || !read_input(options, input, r) ||
        !plan_outputs(options, input, outputs, r))
        return tool.fail(r.status, r.message);
    if (outputs.size() == 1 && outputs[0].path.empty())
        return tool.deliver(outputs[0].bytes);

    std::vector<kept_file> kept = {{options.block_path, "the block file"}};
    if (!options.map.image_path.empty())
        kept.push_back({options.map.image_path, "the map image"});
    std::string error;
    if (!check_outputs(outputs, kept, error) || !write_outputs(outputs, error))
        return tool.fail(status_failed, error);
    return status_done;
}

}  // namespace

int main(int argc, char** argv)
{
    return tooling::run_tool(argc, argv, {"blockexport", BLOCKEXPORT_VERSION, blockexport_usage},
                             parse_export_options, export_block);
}
