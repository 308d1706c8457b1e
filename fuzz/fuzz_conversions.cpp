// The project's own number conversions against glibc's, on arbitrary bytes:
// the whole number of read_pixel against sscanf's "%ld", one "%lf" field
// (value and length taken), the fields of read_angle against sscanf's
// "%lf %lf %lf" (and the whole judgement of a line against the same steps
// done with sscanf), and the fixed-point text of the display against
// snprintf's "%.Nf". Any difference aborts.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console_state.h"
#include "entry.h"
#include "fixed_format.h"
#include "float_scan.h"
#include "input.h"
#include "reference_angle.h"

using namespace velorin;

namespace {

void check(bool property)
{
    if (!property)
        std::abort();
}

bool same_double(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Prompts and bells are of no interest here.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes up to the first line end are one answer line.
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* line_end = std::memchr(bytes, '\n', size);
    std::string line(bytes, line_end != nullptr ? static_cast<const char*>(line_end) - bytes : size);
    std::string text = line.substr(0, std::strlen(line.c_str()));

    long whole = -7, expected_whole = -7;
    bool converted = scan_whole_field(text.c_str(), whole);
    check(converted == (std::sscanf(text.c_str(), "%ld", &expected_whole) == 1));
    check(whole == expected_whole);

    double single = -7.0, expected_single = -7.0;
    int used = -1;
    const char* single_end = scan_double_field(text.c_str(), single);
    bool single_read = std::sscanf(text.c_str(), "%lf%n", &expected_single, &used) == 1;
    check(single_read == (single_end != nullptr));
    if (single_read)
        check(same_double(expected_single, single) && used == single_end - text.c_str());

    double fields[3] = {1.5, 2.5, 3.5}, expected_fields[3] = {1.5, 2.5, 3.5};
    scan_angle_fields(text.c_str(), fields[0], fields[1], fields[2]);
    std::sscanf(text.c_str(), "%lf %lf %lf", &expected_fields[0], &expected_fields[1],
                &expected_fields[2]);
    for (int i = 0; i < 3; ++i)
        check(same_double(expected_fields[i], fields[i]));

    if (line.empty() || (line[0] != 'E' && line[0] != 'e')) {
        const double limit = size % 2 ? 90.0 : 180.0;
        std::string input = line + "\nE\n";
        input_from_memory(input.data(), input.size());
        exit_requested = false;
        input_ended = false;
        double value = read_angle("", -limit, limit);
        double expected = 0.0;
        bool accepted = !exit_requested;
        check(!input_ended);
        check(accepted == reference_angle(line, -limit, limit, expected));
        if (accepted)
            check(same_double(expected, value));
    }

    // The first 8 bytes as a double, the next as the number of decimals.
    if (size >= sizeof(double) + 1) {
        double v;
        std::memcpy(&v, data, sizeof v);
        int decimals = data[sizeof v] % 7;
        char ours[fixed_text_size], theirs[fixed_text_size];
        int length = format_fixed(ours, sizeof ours, v, decimals);
        int expected_length = std::snprintf(theirs, sizeof theirs, "%.*f", decimals, v);
        check(length == expected_length && std::strcmp(ours, theirs) == 0);
    }
    return 0;
}
