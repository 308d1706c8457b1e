// The exit statuses of every program of the suite, the five dialogue
// programs and the tools alike.
#pragma once

namespace velorin {

constexpr int status_done = 0;    // the work is done (the dialogue ran to its end)
constexpr int status_failed = 1;  // refused or failed: no result, a file that cannot be
                                  // read or written, lost input or output
constexpr int status_usage = 2;   // an argument or command line the program does not take

namespace tooling {

using velorin::status_done;
using velorin::status_failed;
using velorin::status_usage;

}  // namespace tooling

}  // namespace velorin
