// The exit statuses of every program of the suite, the five dialogue
// programs and the tools alike.
#pragma once

constexpr int status_done = 0;    // the work is done (the dialogue ran to its end)
constexpr int status_failed = 1;  // refused or failed: no result, a file that cannot be
                                  // read or written, lost input or output
constexpr int status_usage = 2;   // an argument or command line the program does not take

namespace tooling {

using ::status_done;
using ::status_failed;
using ::status_usage;

}  // namespace tooling
