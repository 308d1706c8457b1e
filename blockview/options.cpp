#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "command_line.h"

namespace {

constexpr std::int64_t largest_size = std::int64_t{1} << 30;  // pixels per side
constexpr double largest_step = 90.0;    // degrees

// Whole pixels of one side of --size: 1 .. largest_size.
bool parse_side(const std::string& size_text, const std::string& text, int& side,
                std::string& error)
{
    // 64 bits in every build, so a side beyond 32 bits is "above the limit"
    // also where long has 32 bits (WebAssembly).
    std::int64_t value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    bool whole = !text.empty() && end == text.data() + text.size();
    std::string prefix = "--size: '" + size_text + "': ";
    if (whole && status == std::errc::result_out_of_range) {
        error = prefix + text + " is out of range (at most " + std::to_string(largest_size) +
                " pixels per side)";
        return false;
    }
    if (!whole || status != std::errc()) {
        error = "--size: '" + size_text + "' is not WIDTHxHEIGHT in whole pixels (e.g. 4000x3000)";
        return false;
    }
    if (value < 1) {
        error = prefix + "a side must be at least 1 pixel";
        return false;
    }
    if (value > largest_size) {
        error = prefix + text + " pixels is above the limit of " + std::to_string(largest_size) +
                " (2^30) per side";
        return false;
    }
    side = static_cast<int>(value);
    return true;
}

bool parse_size(const std::string& text, int& width, int& height, std::string& error)
{
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        error = "--size: '" + text + "' is not WIDTHxHEIGHT in whole pixels (e.g. 4000x3000)";
        return false;
    }
    return parse_side(text, text.substr(0, x), width, error) &&
           parse_side(text, text.substr(x + 1), height, error);
}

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

}  // namespace

const char* const blockview_usage =
    "Usage: blockview [OPTION]... BLOCKFILE\n"
    "Draw the graticule that a calibrator's coefficient file implies, as an SVG\n"
    "overlay for the map image.\n"
    "\n"
    "  --image PATH    the map image, referenced from the SVG; its size is read\n"
    "                  from the header of a PNG or JPEG file\n"
    "  --size WxH      the map size in pixels (needed without --image, and for\n"
    "                  images other than PNG and JPEG)\n"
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

bool read_blockview_option(const std::string& name, const std::string& value,
                          blockview_options& options, std::string& error)
{
    if ((name == "--image" || name == "-o" || name == "--output") && value.empty()) {
        error = "option '" + name + "' has an empty file name";
        return false;
    }
    if (name == "--image") {
        options.image_path = value;
    } else if (name == "--size") {
        if (!parse_size(value, options.width, options.height, error))
            return false;
    } else if (name == "--step") {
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

bool parse_options(int argc, const char* const* argv, blockview_options& options,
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
