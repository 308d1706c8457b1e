#include "program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "console_state.h"
#include "input.h"
#include "process_start.h"

namespace velorin {

namespace {

// Bytes of an offending argument quoted in the usage message; the rest is
// shown as "...", so the message stays one short line.
constexpr int quoted_argument_limit = 40;

// Flushes standard output. When anything written to it was lost, says so
// in one line on standard error and returns false.
bool output_delivered()
{
    int error = std::fflush(stdout) == 0 ? 0 : errno;
    if (!std::ferror(stdout))
        return true;
    std::fprintf(stderr, "%s: error writing standard output: %s\n", program_name,
                 error != 0 ? std::strerror(error) : "output lost");
    return false;
}

[[noreturn]] void end_after_text()
{
    std::exit(output_delivered() ? status_done : status_failed);
}

void print_help(const program_texts& texts)
{
    std::printf("Usage: %s [--help | --version]\n", texts.name);
    if (texts.other_usage != nullptr)
        std::fputs(texts.other_usage, stdout);
    std::fputs("\n", stdout);
    std::fputs(texts.purpose, stdout);
    std::printf("\n%s asks its questions on the terminal, one answer per line, or reads\n"
                "prepared answers from standard input:\n"
                "    %s < %s\n\n",
                texts.name, texts.name, texts.answers_file);
    if (texts.other_help != nullptr) {
        std::fputs(texts.other_help, stdout);
        std::fputs("\n", stdout);
    }
    std::printf("Manual page: man %s\n", texts.name);
}

// Shows at most quoted_argument_limit bytes of text between quotes, control
// characters as "?".
void print_quoted(const char* text)
{
    std::fputc('\'', stderr);
    int n = 0;
    for (; text[n] != '\0' && n < quoted_argument_limit; ++n) {
        unsigned char c = static_cast<unsigned char>(text[n]);
        std::fputc(c < 0x20 || c == 0x7f ? '?' : c, stderr);
    }
    if (text[n] != '\0')
        std::fputs("...", stderr);
    std::fputc('\'', stderr);
}

// The one line for an argument the program does not take: a word that
// looks like an option is named, anything else taken for the file the
// user meant to be read.
[[noreturn]] void usage_error(const program_texts& texts, const char* argument)
{
    std::fprintf(stderr, "%s: ", texts.name);
    if (argument[0] == '-' && argument[1] != '\0') {
        std::fputs("unexpected option ", stderr);
        print_quoted(argument);
        std::fprintf(stderr, "; use: %s < %s, or %s --help\n", texts.name, texts.answers_file,
                     texts.name);
    } else {
        std::fprintf(stderr, "takes no file name; use: %s < %s\n", texts.name,
                     texts.answers_file);
    }
    std::exit(status_usage);
}

// Handles the command line; returns only when there is none.
//   conecal --help, conecal --version        -> the text, status 0
//   conecal map.txt, conecal -                -> "takes no file name", status 2
//   conecal -x, conecal --help --version      -> "unexpected option", status 2
void take_command_line(int argc, char** argv, const program_texts& texts)
{
    if (argc <= 1)
        return;
    bool help = std::strcmp(argv[1], "--help") == 0;
    bool version = std::strcmp(argv[1], "--version") == 0;
    if (argc == 2 && help) {
        print_help(texts);
        end_after_text();
    }
    if (argc == 2 && version) {
        std::printf("%s (Velorin map calibrators) %s\n", texts.name, VELORIN_VERSION);
        end_after_text();
    }
    usage_error(texts, help || version ? argv[2] : argv[1]);
}

}  // namespace

void prepare_program(const char* name)
{
    program_name = name;
    start_process();
}

void run_program(int argc, char** argv, const program_texts& texts, int (*dialogue)())
{
    prepare_program(texts.name);
    take_command_line(argc, argv, texts);
    end_program(dialogue());
}

void end_program(int status)
{
    if (!std::ferror(stdout) && isatty(STDOUT_FILENO)) {
        std::fputs("\n \n Press Enter to continue \n", stdout);
        read_char();
    }
    std::exit(output_delivered() ? status : status_failed);
}

void end_on_lost_input()
{
    std::fputs("\n", stdout);
    output_delivered();
    std::exit(status_failed);
}

}  // namespace velorin
