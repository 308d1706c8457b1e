/* The engine's library face: what the dialogue programs and lsqcal answer,
 * as functions over plain values, for a page that keeps one instance of the
 * WebAssembly module for its whole life (bin/velorin-library.mjs, wrapped by
 * bin/library.mjs) and for native callers alike (velorin_library).
 *
 * Every function is the programs' own code behind a thin shell: a line is
 * judged by the console's entry routines, a block evaluated by the model's
 * evaluation and rounded as the test loops round, a position formatted by
 * the console's position display, a block read by the block-file reader and
 * written by the block writer, a fit made by lsqcal's library. Nothing here
 * decides anything of its own, so the functions and the programs cannot
 * disagree.
 *
 * Plain C: numbers, byte strings with their lengths, and buffers that the
 * caller provides. A text result is written as snprintf writes: at most
 * size - 1 bytes and a terminating zero (nothing when size is 0), and the
 * function returns the length of the whole text, so a result of size or
 * more means the buffer was too small and the call may be repeated with a
 * larger one. No exception crosses this interface. */
#ifndef VELORIN_LIBRARY_H
#define VELORIN_LIBRARY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What an entry routine makes of one typed line. */
enum velorin_answer {
    velorin_accepted = 0, /* the routine returns the value */
    velorin_refused = 1,  /* the routine rings the bell and asks again */
    velorin_exit = 2      /* the exit answer: the line begins with E or e */
};

/* Why a line was refused. The verdict is the entry routine's own; the
 * reason only explains it to the user (the dialogue gives none). */
enum velorin_refusal {
    velorin_no_refusal = 0,
    velorin_too_long = 1,          /* more than 79 characters */
    velorin_no_number = 2,         /* no number where the line begins */
    velorin_minutes_range = 3,     /* minutes outside 0 up to 60 */
    velorin_seconds_range = 4,     /* seconds outside 0 up to 60 */
    velorin_outside_bounds = 5,    /* an angle beyond -90..90 or -180..180 */
    velorin_minus_one = 6,         /* the pixel -1, which the entry never takes */
    velorin_outside_32_bits = 7    /* a pixel beyond the 32-bit range */
};

/* Which angle a line gives: the bounds the dialogues pass. */
enum velorin_angle_kind {
    velorin_latitude = 0,  /* -90..90 */
    velorin_longitude = 1  /* -180..180 */
};

/* Reads the line text[0..length) as the dialogue's angle entry reads a
 * typed line (the text up to the first line end, if any, is the line).
 * Returns a velorin_answer; on acceptance sets *value (decimal degrees),
 * on refusal sets *reason. The line goes through the console's own input
 * reader, so neither line function is for a program in the middle of its
 * own dialogue, nor for two threads at once. */
int velorin_read_angle(const char* text, size_t length, int kind, double* value, int* reason);

/* The same for the dialogue's pixel entry. */
int velorin_read_pixel(const char* text, size_t length, int32_t* value, int* reason);

/* A coefficient block as values: the four vectors C_X, C_Y, C_Long, C_Lat
 * of 9 places each, of which the first `terms` (3 or 9) are used, then A. */
#define VELORIN_BLOCK_VALUES 37
#define VELORIN_BLOCK_A 36

/* The pixel of a position as the test loops show it (the model value
 * rounded to a whole pixel as Velorin rounds). */
void velorin_pixel_of(const double* block, int terms, double latitude, double longitude,
                      int32_t* x, int32_t* y);

/* The same pixel unrounded, for drawing. */
void velorin_model_pixel(const double* block, int terms, double latitude, double longitude,
                         double* x, double* y);

/* The position of a pixel (decimal degrees), as the test loops compute it. */
void velorin_position_of(const double* block, int terms, double x, double y, double* latitude,
                         double* longitude);

/* The round-trip disagreement at a pixel, in pixels. */
double velorin_round_trip(const double* block, int terms, double x, double y);

/* How a position's text closes. */
enum velorin_position_form {
    velorin_form_standard = 0,  /* "E):"  rectcal, rectfree, conecal */
    velorin_form_quadrant = 1,  /* "E): " quadcal */
    velorin_form_converter = 2  /* "E)"   ed50conv */
};

/* The text of a position exactly as the dialogues print it (the degree
 * mark is the byte 0xA1). */
size_t velorin_format_position(double latitude, double longitude, int form, char* out,
                               size_t size);

/* Reads a block's text as the tools read a coefficient file; any_values
 * non-zero accepts Inf and NaN coefficients. Returns 1 with block (37
 * values) and *terms set, or 0 with the one-line message in error (as
 * snprintf), naming the file `name`. */
int velorin_read_block(const char* text, size_t length, const char* name, int any_values,
                       double* block, int* terms, char* error, size_t error_size);

/* The text of a block as a calibrator shows it after "Result:" (line ends
 * "\n"; its file has CR LF); geo_first non-zero puts C_Long and C_Lat first,
 * as quadcal does. Returns the text's length as snprintf. */
size_t velorin_block_text(const double* block, int terms, int geo_first, char* out, size_t size);

/* lsqcal on a point list: the text of a point file (length bytes) and
 * lsqcal's options (argument_count zero-terminated strings, as on its
 * command line, without a point file or -o). Runs what the program runs
 * and returns its exit status: 0 with the block's text (line ends "\n")
 * and the report; 1 for points named as blunders (without --force) with the
 * report, the reason in error and no block; otherwise 1 or 2 with the
 * messages alone. error holds what the program says on standard error, one
 * line each, a warning too. The three texts are written as
 * snprintf writes, their whole lengths put in *block_length, *report_length
 * and *error_length. */
int velorin_lsqcal(const char* points, size_t length, const char* const* arguments,
                   int argument_count, char* block, size_t block_size, size_t* block_length,
                   char* report, size_t report_size, size_t* report_length, char* error,
                   size_t error_size, size_t* error_length);

/* gridfind: the graticule crossings of a scan, over pixels the caller
 * holds, row after row from the top. */
enum velorin_pixel_kind {
    velorin_ink_pixels = 1,  /* one byte a pixel: 0 paper, 255 full ink */
    velorin_rgba_pixels = 4  /* four bytes a pixel: R, G, B, alpha */
};

/* The ink of count RGBA pixels (four bytes each), one byte each, by the
 * rule gridfind applies to the image files it reads: ink may be rgba
 * itself (the ink of pixel i is written after its colour is read). */
void velorin_ink_of_rgba(const uint8_t* rgba, size_t count, uint8_t* ink);

/* gridfind on an image of width x height pixels of the kind given: the
 * arguments as on its command line (argument_count zero-terminated
 * strings: --step, --points or --block, --report, the image's name; -o is
 * left to the caller), and the text of the start points or the block they
 * name (start, length bytes). Runs what the program runs and returns its
 * exit status: 0 with the point lines exactly as the program writes them
 * for the same image in points, and the report asked for with --report in
 * report; 1 or 2 with the lines the program writes on standard error in
 * error, each "gridfind: ...". The three texts are written as snprintf
 * writes, their whole lengths put in *points_length, *report_length and
 * *error_length. */
int velorin_gridfind(const uint8_t* pixels, int kind, int32_t width, int32_t height,
                     const char* const* arguments, int argument_count, const char* start,
                     size_t length, char* points, size_t points_size, size_t* points_length,
                     char* report, size_t report_size, size_t* report_length, char* error,
                     size_t error_size, size_t* error_length);

/* Snap: the crossing of two lines near the pixel (x, y) of an ink image
 * (velorin_ink_pixels), measured to a fraction of a pixel as gridfind
 * measures each crossing: the lines run in the directions given (parallel
 * and meridian, as on the screen; (1, 0) and (0, 1) for an upright sheet),
 * searched for up to search pixels either side of (x, y), arm pixels of
 * each line looked at either side of the crossing (gridfind takes half the
 * spacing of the crossings less 2, at most 80). Returns 1 with
 * *found_x, *found_y (the block's pixel convention) and *sigma (pixels, one
 * standard deviation) set, or 0 with the reason as gridfind's comment line
 * gives it in reason ("no line there", "two candidates", ...). */
int velorin_snap_crossing(const uint8_t* ink, int32_t width, int32_t height, double x, double y,
                          double parallel_dx, double parallel_dy, double meridian_dx,
                          double meridian_dy, double search, double arm, double* found_x,
                          double* found_y,
                          double* sigma, char* reason, size_t reason_size);

#ifdef __cplusplus
}
#endif

#endif
