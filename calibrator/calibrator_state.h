// Process-wide state of the calibrator core: the solver's matrices, the
// coefficient block being composed and its scratch text. Every variable
// lives from program start to program end and is defined in
// calibrator_state.cpp; the calibrators fill the matrices and hand over the
// block's storage.
#pragma once

#include <cstddef>

namespace velorin {

// Augmented matrices of the solver: a system of n unknowns uses rows 0..n-1,
// coefficients in columns 0..n-1 and the right-hand side in column n.
constexpr int matrix_rows = 9;
constexpr int matrix_columns = 10;
using matrix_row = double[matrix_columns];

// The calibrators' working matrix; filled by a calibrator, reduced in place
// by solve_system.
extern double equation_matrix[matrix_rows][matrix_columns];

// Unknowns of the last system solved; written only by a successful
// solve_system, read by the calibrators and the polynomial fit. Room for the
// largest system the solver accepts.
extern double solution[matrix_rows];

// The coefficient block, one zero-terminated string of at most
// result_text_size - 1 characters, composed by the block_append_ routines
// and shown and written by save_result. The storage is the calibrator's
// own, sized by its subsystem's named constant (rectangular_result_size,
// polynomial_result_size); block_begin points result_text at it. Until
// then it is an empty string with no room to append.
extern char* result_text;
extern std::size_t result_text_size;

// Scratch buffer for one formatted part of the block (one value or the A
// line) before it is appended to result_text; written by the block routines.
// Room for the A line of any double: "%.1f" of the largest one takes 312
// characters, so the line is never cut however odd the value.
constexpr std::size_t value_text_size = 360;
extern char value_text[value_text_size];

}  // namespace velorin
