// gridfind's readers fed arbitrary bytes. The first byte chooses:
//   even: the bytes after it are an image file. The reader either gives an
//         image whose ink holds width x height values, then the finder
//         runs on it from three fixed starts and every crossing it reports
//         lies on the image; or it refuses with one line naming the file
//         and leaves the image empty.
//   odd:  the bytes after it are a list of start points, read with
//         lsqcal's reader and taken as crossings of a 0.25 degree step:
//         either starts, each on a multiple of the step, or one line per
//         bad point, each naming the file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "finder.h"
#include "image_read.h"
#include "point_list.h"
#include "start_points.h"

using namespace velorin;

namespace {

void check(bool property)
{
    if (!property)
        std::abort();
}

bool one_line(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0 && text.find('\n') == std::string::npos;
}

// Images decoded here at most: larger ones are only probed, so that a few
// compressed bytes that unpack to a huge image do not slow the run.
constexpr std::int64_t max_fuzzed_pixels = 1 << 22;

void image(std::string_view bytes)
{
    imageio::image_format format;
    int width = 0, height = 0;
    std::string error;
    if (imageio::probe_image(bytes, "fuzz.img", format, width, height, error)) {
        check(width > 0 && height > 0);
        if (static_cast<std::int64_t>(width) * height > max_fuzzed_pixels)
            return;
    } else {
        check(one_line(error, "fuzz.img: "));
    }
    imageio::ink_image decoded;
    if (!imageio::decode_image(bytes, "fuzz.img", decoded, error)) {
        check(one_line(error, "fuzz.img: "));
        check(decoded.ink.empty() && decoded.width == 0 && decoded.height == 0);
        return;
    }
    check(decoded.width > 0 && decoded.height > 0);
    check(decoded.ink.size() ==
          static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height));
    gridfind::find_request request;
    request.step = {0.25, 0.25};
    request.starts = {{{190, 36}, 10, 40}, {{190, 37}, 40, 40}, {{191, 36}, 10, 10}};
    gridfind::find_result result;
    gridfind::image_view view{decoded.width, decoded.height, decoded.ink.data()};
    if (!gridfind::find_crossings(view, request, result, error))
        return;
    for (const gridfind::crossing& c : result.crossings)
        if (c.found)
            check(c.x >= -0.5 && c.y >= -0.5 && c.x <= decoded.width - 0.5 &&
                  c.y <= decoded.height - 0.5 && std::isfinite(c.sigma));
}

void points(std::string_view bytes)
{
    point_list list;
    std::vector<std::string> errors;
    std::vector<gridfind::start_crossing> starts;
    if (!read_point_list(std::string(bytes), "fuzz.txt", list, errors) ||
        !gridfind::starts_from_points(list, {0.25, 0.25}, "fuzz.txt", starts, errors)) {
        check(!errors.empty());
        for (const std::string& line : errors)
            check(one_line(line, "fuzz.txt"));
        return;
    }
    check(starts.size() == list.points.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        check(std::fabs(starts[i].at.row * 0.25 - list.points[i].lat) <= gridfind::node_tolerance);
        check(std::fabs(starts[i].at.col * 0.25 - list.points[i].lon) <= gridfind::node_tolerance);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        image(bytes);
    else
        points(bytes);
    return 0;
}
