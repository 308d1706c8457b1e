#include "console_state.h"

namespace velorin {

bool exit_requested = false;
bool input_ended = false;
const char* program_name = "velorin";

}  // namespace velorin
