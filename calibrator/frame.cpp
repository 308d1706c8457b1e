#include "frame.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "characters.h"
#include "calibrator_state.h"
#include "console_state.h"
#include "entry.h"
#include "input.h"
#include "program.h"

namespace velorin {

namespace {

// Reads the next white-space separated word into name, as "%s" does:
// leading white space, line ends included, is skipped; the character that
// ends the word is read and dropped. Returns false when input ended before
// a word began. too_long is set when the word did not fit name (its rest is
// read and dropped); holds_zero when it contained a zero byte, which no file
// name can hold; line_done when the word ended its line (with the line end
// or the end of input), so that nothing of that line is left to read.
bool read_word(char (&name)[file_name_size], bool& too_long, bool& holds_zero, bool& line_done)
{
    int c = read_char();
    while (c >= 0 && is_blank(c))
        c = read_char();
    if (c < 0)
        return false;
    int length = 0;
    too_long = false;
    holds_zero = false;
    while (c >= 0 && !is_blank(c)) {
        if (c == 0)
            holds_zero = true;
        if (length < file_name_size - 1)
            name[length++] = static_cast<char>(c);
        else
            too_long = true;
        c = read_char();
    }
    name[length] = '\0';
    line_done = c < 0 || c == '\n';
    return true;
}

// Reads and drops the rest of the current line, its line end included.
void drop_rest_of_line()
{
    int c = read_char();
    while (c >= 0 && c != '\n')
        c = read_char();
}

// Removes the partial file that a failed write left under name: the regular
// file that the name resolves to, and only while it is still the file that
// was written (same device and inode). A symbolic link on the way stays as
// it was; a device, a directory or a file put there meanwhile is left alone.
//   "out.txt" -> out.txt removed
//   "link" -> target.txt: target.txt removed, the link left (now dangling)
//   "/dev/full": nothing removed (not a regular file)
void remove_partial_file(const char* name, const struct stat& written)
{
    char resolved[PATH_MAX];
    const char* path = realpath(name, resolved) != nullptr ? resolved : name;
    struct stat info;
    if (lstat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == written.st_dev
        && info.st_ino == written.st_ino)
        unlink(path);
}

// Writes result_text to the open file, each line end as CR LF, and closes
// it. Returns false when a write or the close failed (a full disk, the
// file-size limit); the partial file is then removed (remove_partial_file).
bool write_block(std::FILE* file, const char* name)
{
    for (const char* p = result_text; *p != '\0'; ++p) {
        if (*p == '\n')
            std::putc('\r', file);
        std::putc(*p, file);
    }
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    struct stat written;
    bool known = fstat(fileno(file), &written) == 0;
    ok = std::fclose(file) == 0 && ok;
    if (!ok && known)
        remove_partial_file(name, written);
    return ok;
}

// True when every value of the model's four vectors and a is a finite
// number.
bool model_is_finite(const calibrated_model& model, double a)
{
    if (!std::isfinite(a))
        return false;
    const double* const vectors[] = {model.c_x, model.c_y, model.c_long, model.c_lat};
    for (const double* vector : vectors)
        for (int k = 0; k < model.terms; ++k)
            if (!std::isfinite(vector[k]))
                return false;
    return true;
}

}  // namespace

void print_no_solution()
{
    std::fputs("\n\aEquations have no solution, perhaps illegal parameters?\n", stdout);
}

int32_t calibrator_read_pixel(const char* prompt)
{
    int32_t value = read_pixel(prompt);
    if (input_ended)
        end_on_lost_input();
    return value;
}

double calibrator_read_angle(const char* prompt, double low, double high)
{
    double value = read_angle(prompt, low, high);
    if (input_ended)
        end_on_lost_input();
    return value;
}

void run_test_loops(geo_to_pixel pixel_x, geo_to_pixel pixel_y, pixel_to_geo longitude,
                    pixel_to_geo latitude, position_closing closing)
{
    std::fputs("\n(Exit Loops by entering E<CR>)", stdout);
    exit_requested = false;
    std::fputs("\n\n*** Test Coefficients: Geo -> Pixel ***", stdout);
    for (;;) {
        double lat = calibrator_read_angle("\nLatitude  : ", -latitude_limit, latitude_limit);
        if (exit_requested)
            break;
        double lon = calibrator_read_angle("Longitude : ", -longitude_limit, longitude_limit);
        if (exit_requested)
            break;
        std::printf("X = %ld", static_cast<long>(pixel_x(lat, lon)));
        std::printf("\nY = %ld\n", static_cast<long>(pixel_y(lat, lon)));
    }

    exit_requested = false;
    std::fputs("\n*** Test Coefficients: Pixel -> Geo ***", stdout);
    for (;;) {
        double x = calibrator_read_pixel("\nX: ");
        if (exit_requested)
            break;
        double y = calibrator_read_pixel("Y: ");
        if (exit_requested)
            break;
        std::fputs("Position is ", stdout);
        double lon = longitude(x, y);
        double lat = latitude(x, y);
        print_position(lat, lon, closing);
        std::fputs("\n", stdout);
    }
}

void save_result()
{
    std::printf("\nResult:\n=======\n\n%s", result_text);
    char name[file_name_size];
    for (;;) {
        std::fputs("\nEnter name of output file: ", stdout);
        bool too_long = false;
        bool holds_zero = false;
        bool line_done = false;
        if (!read_word(name, too_long, holds_zero, line_done))
            end_on_lost_input();
        std::FILE* file = too_long || holds_zero ? nullptr : std::fopen(name, "w");
        if (file != nullptr && write_block(file, name))
            return;
        std::fputs(file == nullptr ? "Error creating output file!\n"
                                   : "Error writing output file!\n",
                   stdout);
        // What followed the refused name on its line is not the next name:
        // "/nodir/my map.txt" must not go on to create "map.txt".
        if (!line_done)
            drop_rest_of_line();
    }
}

int finish_calibration(bool fitted, const calibrated_model& model, double a,
                       position_closing closing)
{
    if (!fitted || !model_is_finite(model, a)) {
        print_no_solution();
        return status_failed;
    }
    run_test_loops(model.pixel_x, model.pixel_y, model.longitude, model.latitude, closing);
    save_result();
    return status_done;
}

}  // namespace velorin
