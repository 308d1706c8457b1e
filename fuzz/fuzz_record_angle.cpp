// The angle reader of ed50conv --records fed arbitrary fields, as a
// latitude and as a longitude, with and without the decimal comma. Checks
// that an accepted field gives a value within its bounds, that a refused
// one leaves the value alone, and that nothing is read beyond the field's
// padding.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "record_angle.h"

using namespace velorin;

namespace {

void check(bool property)
{
    if (!property)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The field, then the separator after it and the 8 bytes the reader may
    // load past the end, as a record line holds them.
    constexpr std::size_t padding = 8;
    std::vector<char> field(size + 1 + padding, '\0');
    std::memcpy(field.data(), data, size);
    field[size] = ',';
    for (coordinate which : {coordinate::latitude, coordinate::longitude}) {
        for (bool comma_is_point : {false, true}) {
            const double unset = 12345.0;
            double value = unset;
            angle_fault fault =
                read_record_angle(field.data(), field.data() + size, which, comma_is_point, value);
            double limit = which == coordinate::latitude ? 90.0 : 180.0;
            if (fault == angle_fault::none)
                check(std::isfinite(value) && -limit <= value && value <= limit);
            else
                check(value == unset);
        }
    }
    return 0;
}
