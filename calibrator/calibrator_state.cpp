#include "calibrator_state.h"

namespace velorin {

double equation_matrix[matrix_rows][matrix_columns];
double solution[matrix_rows];
char value_text[value_text_size];

namespace {
// What result_text holds before a calibrator hands over its storage.
char no_block[1] = "";
}  // namespace
char* result_text = no_block;
std::size_t result_text_size = sizeof no_block;

}  // namespace velorin
