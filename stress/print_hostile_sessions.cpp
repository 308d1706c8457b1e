// Prints the hostile sessions of one program, the sequence the stress tests
// play, for tests written outside C++ (the comparison of the native and the
// WebAssembly programs):
//
//   print_hostile_sessions PROGRAM COUNT
//
// writes the first COUNT sessions of PROGRAM to standard output, each as
// its length in bytes in decimal, a line end, and the session's bytes.
// "--help" prints the usage. Exit status 0 done, 1 output failed, 2 usage
// (unknown program, bad count). A test tool: built with the tests, never
// installed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "hostile_sessions.h"
#include "sessions.h"

using namespace velorin;

namespace {

const char usage[] =
    "usage: print_hostile_sessions PROGRAM COUNT\n"
    "PROGRAM: ed50conv, rectcal, rectfree, conecal or quadcal\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return std::fputs(usage, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    const program_session* session = nullptr;
    if (argc == 3)
        for (const auto& s : valid_sessions())
            if (std::strcmp(s.program, argv[1]) == 0)
                session = &s;
    char* end = nullptr;
    long count = argc == 3 ? std::strtol(argv[2], &end, 10) : -1;
    if (session == nullptr || end == argv[2] || *end != '\0' || count < 0) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::mt19937 random(hostile_seed);
    for (long i = 0; i < count; ++i) {
        std::string input = hostile_session(*session, random);
        std::printf("%zu\n", input.size());
        std::fwrite(input.data(), 1, input.size(), stdout);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("print_hostile_sessions: standard output");
        return 1;
    }
    return 0;
}
