// How every program of the suite starts, the dialogue programs and the
// tools alike, before it reads or writes anything.
#pragma once

namespace velorin {

// Makes sure that descriptors 0, 1 and 2 are open: a closed one gets a
// placeholder opened against its direction (reading a placeholder standard
// output fails, as does writing a placeholder standard input), so that no
// file the program opens becomes its standard output and the program sees
// the fault as it is. Then lets a write to a pipe whose reader went away,
// or past the file-size limit, fail with an error (SIGPIPE and SIGXFSZ
// ignored) instead of ending the program silently.
void start_process();

}  // namespace velorin
