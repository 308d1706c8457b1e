#include "blockview_options.h"

#include <charconv>

#include "command_line.h"

namespace velorin {

namespace {

constexpr double largest_step = 90.0;    // degrees

bool parse_step(const std::string& text, double& step, std::string& error)
{
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), step,
                                         std::chars_format::fixed | std::chars_format::scientific);
    bool whole = !text.empty() && end == text.data() + text.size();
    if (whole && status == std::errc::result_out_of_range) {
        error = "--step: '" + text + "' is out of range (a number of degrees above 0 and up to 90)";
        return false;
    }
    if (!whole || status != std::errc() || !(step > 0.0 && step <= largest_step)) {
        error = "--step: '" + text + "' is not a number of degrees above 0 and up to 90";
        return false;
    }
    return true;
}

// The layer names of --layers, comma-separated, in any order.
bool parse_layers(const std::string& text, unsigned& layers, std::string& error)
{
    layers = 0;
    std::size_t from = 0;
    for (;;) {
        std::size_t comma = text.find(',', from);
        std::string name = text.substr(from, comma == std::string::npos ? comma : comma - from);
        unsigned bit = layer_named(name);
        if (bit == 0) {
            error = "--layers: unknown layer '" + name + "' (known: " + layer_names + ")";
            return false;
        }
        layers |= bit;
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

// What one option (--image, --size, --step, --layers, -o, --output) with
// its value sets in options; false with error set for a refused value, as
// parse_blockview_options says.
bool read_blockview_option(const std::string& name, const std::string& value,
                           blockview_options& options, std::string& error)
{
    if (name == "--image" || name == "--size")
        return tooling::read_map_option(name, value, options.map, error);
    if ((name == "-o" || name == "--output") && value.empty()) {
        error = "option '" + name + "' has an empty file name";
        return false;
    }
    if (name == "--step") {
        if (!parse_step(value, options.step, error))
            return false;
        options.step_text = value;
    } else if (name == "--layers") {
        if (!parse_layers(value, options.layers, error))
            return false;
    } else {
        options.output_path = value;
    }
    return true;
}

}  // namespace

const char* const blockview_usage =
    "Usage: blockview [OPTION]... BLOCKFILE\n"
    "Draw the graticule that a calibrator's coefficient file implies, as an SVG\n"
    "overlay for the map image.\n"
    "\n"
    "  --image PATH    the map image, referenced from the SVG; its size is read\n"
    "                  from the header of a PNG, JPEG or TIFF file\n"
    "  --size WxH      the map size in pixels (needed without --image, and for\n"
    "                  images other than PNG, JPEG and TIFF)\n"
    "  --step DEGREES  graticule interval in decimal degrees (default: a round\n"
    "                  interval giving about ten lines each way)\n"
    "  --layers LIST   the layers to draw, comma-separated, from graticule,\n"
    "                  labels, round-trip and legend (default: all)\n"
    "  -o, --output FILE  write the SVG to FILE instead of standard output\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "\n"
    "Exit status: 0 success, 1 unreadable or malformed file or failed output,\n"
    "2 usage error. See man blockview.\n";

bool parse_blockview_options(int argc, const char* const* argv, blockview_options& options,
                             std::string& error)
{
    options = blockview_options{};
    tooling::command_syntax syntax;
    syntax.valued = {"--image", "--size", "--step", "--layers", "-o", "--output"};
    syntax.operand = "block file";
    syntax.operand_required = true;
    syntax.empty_operand_refused = true;
    tooling::command_line line;
    auto read = [&](const std::string& name, const std::string& value, std::string& err) {
        return read_blockview_option(name, value, options, err);
    };
    if (!tooling::scan_command_line(argc, argv, syntax, read, line, error))
        return false;
    options.block_path = line.operand;
    options.help = line.help;
    options.version = line.version;
    return true;
}

}  // namespace velorin
