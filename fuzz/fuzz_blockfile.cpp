// The block reader fed arbitrary bytes as a coefficient file. Either it
// reads a model, with 3 or 9 values per vector and every coefficient
// finite, whose block text reads back to itself; or it refuses the file
// with one line of printable ASCII, "fuzz.txt:LINE: ..." of bounded length,
// and leaves the result as it was.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "block_file.h"
#include "block_format.h"

using namespace velorin;

namespace {

// The longest message: the name, a line number, the longest text around
// an excerpt of 40 characters written \xNN (160) and "...".
constexpr std::size_t longest_error = 400;

void check(bool property)
{
    if (!property)
        std::abort();
}

bool all_finite(const double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    calibration result;
    result.terms = -1;
    result.a = 12345;
    std::string error;
    if (parse_block(text, "fuzz.txt", result, error)) {
        check(result.terms == affine_terms || result.terms == biquad_terms);
        check(all_finite(result.c_x, result.terms) && all_finite(result.c_y, result.terms) &&
              all_finite(result.c_long, result.terms) && all_finite(result.c_lat, result.terms));
        // What the calibrators would write of it reads back to the same
        // text, but for one line: a negative A that rounds to zero is
        // written "-0.0", which reads back as a negative zero, and that is
        // written "0.0".
        const std::string block = format_block(result);
        calibration again;
        std::string again_error;
        check(parse_block(block, "block", again, again_error, coefficients::any));
        calibration zeroed = result;
        zeroed.a = 0.0;
        const std::string again_block = format_block(again);
        check(again_block == block || (result.a < 0 && again_block == format_block(zeroed)));
        return 0;
    }
    check(result.terms == -1 && result.a == 12345);
    check(!error.empty() && error.size() <= longest_error);
    check(error.rfind("fuzz.txt:", 0) == 0);
    for (char ch : error)
        check(ch >= 0x20 && ch < 0x7f);
    return 0;
}
