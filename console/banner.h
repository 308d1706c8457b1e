// The box every program of the suite opens with.
#pragma once

namespace velorin {

// Prints the 67-character banner box around one or two title lines, each a
// complete line of the box ("*", 65 characters, "*", "\n"), and an empty
// line after it. Written through the output buffer, so the converter,
// which holds its output there, and the calibrators both use it.
//   print_banner("*  Title  ...  *\n") ->
//   "*****...*\n*   ...   *\n*  Title ... *\n*   V 1.5, for use with Velorin   *\n
//    *   ...   *\n*****...*\n\n"
void print_banner(const char* title, const char* second_title = nullptr);

}  // namespace velorin
