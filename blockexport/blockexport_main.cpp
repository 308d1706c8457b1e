// blockexport: writes a coefficient file as a world file, a GDAL VRT with
// ground control points, QGIS Georeferencer points or a -gcp list.
// Exit status 0 on success, 1 for a file that cannot be read or written or
// is malformed or unusable, 2 for a usage error; every failure is one line
// on standard error.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "block_file.h"
#include "command_line.h"
#include "control_points.h"
#include "export_formats.h"
#include "export_options.h"
#include "graticule.h"
#include "image_bands.h"
#include "image_size.h"
#include "output_files.h"

namespace fs = std::filesystem;

namespace {

using tooling::status_done;
using tooling::status_failed;
using tooling::status_usage;

int fail(int status, const std::string& message)
{
    std::fprintf(stderr, "blockexport: %s\n", message.c_str());
    return status;
}

// The check blockview makes of a block over its map, with blockview's
// message: the model must give a usable area of positions over the image.
bool usable_over_image(const calibration& c, const std::string& block_path, int width,
                       int height, std::string& error)
{
    geo_box box = image_geo_box(c, width, height);
    if (!box.ok) {
        error = no_usable_area_message(block_path, box.fault);
        return false;
    }
    return true;
}

// The image as a VRT in the folder of vrt_path references it: relative to
// that folder (both folders with their links resolved, so that ".." climbs
// where the system will climb), the image's own file name kept.
//   VRT out/map.vrt, image scans/map.png -> "../scans/map.png"
vrt_source source_for(const std::string& image_path, const std::string& vrt_path)
{
    vrt_source source;
    std::error_code ec;
    fs::path image = fs::absolute(image_path, ec);
    fs::path image_folder = fs::weakly_canonical(image.parent_path(), ec);
    fs::path vrt_folder = fs::weakly_canonical(fs::absolute(vrt_path, ec).parent_path(), ec);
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

}  // namespace

int main(int argc, char** argv)
{
    // A file-size limit then makes a write fail with EFBIG, which is
    // reported, instead of ending the program with a temporary file left.
    std::signal(SIGXFSZ, SIG_IGN);

    export_options options;
    std::string error;
    if (!parse_export_options(argc, argv, options, error))
        return fail(status_usage, error + " (see blockexport --help)");
    if (options.help) {
        std::fputs(blockexport_usage, stdout);
        return status_done;
    }
    if (options.version) {
        std::printf("blockexport (Velorin map calibrators) %s\n", BLOCKEXPORT_VERSION);
        return status_done;
    }
    if (options.kind == output_kind::vrt && options.image_path.empty())
        return fail(status_usage, "a VRT references the map image: give --image PATH");
    if (options.output_path.empty() && options.image_path.empty() &&
        options.kind != output_kind::gcps)
        return fail(status_usage, "name the output with -o FILE, or give --image PATH to "
                                        "name it after the image");

    calibration c;
    if (!read_block_file(options.block_path, c, error))
        return fail(status_failed, error);

    // A VRT lists the bands of the image, so it takes PNG and JPEG images
    // only, whatever --size says; its size must be the image's.
    image_bands bands;
    if (options.kind == output_kind::vrt) {
        int image_width = 0, image_height = 0;
        if (!read_image_bands(options.image_path, bands, error) ||
            !read_image_size(options.image_path, image_width, image_height, error))
            return fail(status_failed, error);
        if (options.width != 0 && (image_width != options.width || image_height != options.height))
            return fail(status_failed,
                        options.image_path + ": the image is " + std::to_string(image_width) +
                            "x" + std::to_string(image_height) + " pixels, not the " +
                            std::to_string(options.width) + "x" +
                            std::to_string(options.height) + " of --size");
    }

    int width = 0, height = 0;
    if (map_size_found found =
            map_size(options.width, options.height, options.image_path, width, height, error);
        found != map_size_found::yes)
        return fail(found == map_size_found::not_given ? status_usage : status_failed, error);
    if (!usable_over_image(c, options.block_path, width, height, error))
        return fail(status_failed, error);

    std::vector<output_file> outputs;
    std::string output_path = options.output_path;
    if (options.kind == output_kind::world) {
        if (c.terms != affine_terms)
            return fail(status_failed,
                        options.block_path +
                            ": nine values per vector (a biquadratic model); a world file holds "
                            "only an affine one: write a VRT with control points (--vrt)");
        if (output_path.empty())
            output_path = world_file_name(options.image_path);
        outputs.push_back({output_path, world_file_text(c)});
        outputs.push_back({with_extension(output_path, ".prj"), prj_text()});
    } else {
        int per_side = options.grid != 0 ? options.grid : default_grid;
        std::vector<ground_control_point> points = sample_control_points(c, width, height, per_side);
        if (const ground_control_point* p = first_not_finite(points))
            return fail(status_failed,
                        options.block_path + ": C_Long and C_Lat give no finite position at "
                                             "pixel " + exact_decimal(p->pixel) + ", line " +
                            exact_decimal(p->line));
        if (options.kind == output_kind::vrt) {
            if (output_path.empty())
                output_path = with_extension(options.image_path, ".vrt");
            vrt_source source = source_for(options.image_path, output_path);
            source.bands = bands;
            if (has_control_character(source.reference))
                return fail(status_failed, options.image_path +
                                                   ": a control character in the name cannot "
                                                   "be written into the VRT");
            source.width = width;
            source.height = height;
            outputs.push_back({output_path, vrt_text(source, points)});
        } else if (options.kind == output_kind::points) {
            if (output_path.empty())
                output_path = options.image_path + ".points";
            outputs.push_back({output_path, points_text(points)});
        } else if (output_path.empty()) {
            std::string text = gcp_list_text(points);
            bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
            ok = std::fflush(stdout) == 0 && ok;
            if (!ok)
                return fail(status_failed,
                            std::string("standard output: cannot write: ") + std::strerror(errno));
            return status_done;
        } else {
            outputs.push_back({output_path, gcp_list_text(points)});
        }
    }

    std::vector<kept_file> kept = {{options.block_path, "the block file"}};
    if (!options.image_path.empty())
        kept.push_back({options.image_path, "the map image"});
    if (!check_outputs(outputs, kept, error) || !write_outputs(outputs, error))
        return fail(status_failed, error);
    return status_done;
}
