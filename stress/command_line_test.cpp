// The command line of the five dialogue programs: none runs the dialogue,
// "--help" and "--version" alone print their text, and everything else is
// a usage error that points to standard input, where the answers go.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "transcript.h"

namespace velorin {

namespace {

struct program_case {
    const char* name;
    const char* answers_file;  // the file of answers its messages show
};

const program_case programs[] = {
    {"conecal", "answers.txt"}, {"quadcal", "answers.txt"}, {"rectcal", "answers.txt"},
    {"rectfree", "answers.txt"}, {"ed50conv", "positions.txt"},
};

// Input that would end every dialogue quickly; a program that runs its
// dialogue for an argument shows its banner on standard output.
const std::string any_input = "E\n";
const std::string banner_start = "*******";

transcript run_with(const std::string& program, std::vector<std::string> arguments,
                    output_target output = output_target::captured)
{
    run_options options;
    options.arguments = std::move(arguments);
    options.output = output;
    return run_transcript(program_path(program), any_input, options);
}

TEST(CommandLine, HelpAndVersionAndUsageErrors)
{
    for (const program_case& p : programs) {
        SCOPED_TRACE(p.name);
        const std::string name = p.name;
        const std::string redirect = name + " < " + p.answers_file;
        const std::string takes_no_file = name + ": takes no file name; use: " + redirect + "\n";
        auto unexpected = [&](const std::string& quoted) {
            return name + ": unexpected option '" + quoted + "'; use: " + redirect + ", or "
                   + name + " --help\n";
        };

        transcript help = run_with(name, {"--help"});
        EXPECT_EQ(0, help.status);
        EXPECT_EQ("", help.error_output);
        EXPECT_EQ(0u, help.output.find("Usage: " + name + " [--help | --version]\n"));
        EXPECT_NE(std::string::npos, help.output.find("\n    " + redirect + "\n"));
        EXPECT_NE(std::string::npos, help.output.find("Manual page: man " + name + "\n"));
        EXPECT_EQ(std::string::npos, help.output.find(banner_start));

        transcript version = run_with(name, {"--version"});
        EXPECT_EQ(0, version.status);
        EXPECT_EQ("", version.error_output);
        EXPECT_EQ(name + " (Velorin map calibrators) 1.5\n", version.output);

        const struct {
            std::vector<std::string> arguments;
            std::string message;
        } usage_errors[] = {
            {{p.answers_file}, takes_no_file},
            {{"-"}, takes_no_file},
            {{""}, takes_no_file},
            {{"--help", p.answers_file}, takes_no_file},
            {{"-h"}, unexpected("-h")},
            {{"--versio"}, unexpected("--versio")},
            {{"--help", "--version"}, unexpected("--version")},
            {{"--version", "--version"}, unexpected("--version")},
            // At most 40 bytes of the argument, control characters as "?".
            {{"--\x01" + std::string(60, 'x')}, unexpected("--?" + std::string(37, 'x') + "...")},
        };
        for (const auto& u : usage_errors) {
            SCOPED_TRACE(u.arguments.front());
            transcript t = run_with(name, u.arguments);
            EXPECT_EQ(2, t.status);
            EXPECT_EQ(u.message, t.error_output);
            EXPECT_EQ("", t.output);
            EXPECT_TRUE(t.files.empty());
        }

        // Text that cannot be written is a failure, said on standard error.
        const struct {
            const char* argument;
            output_target output;
            const char* error;
        } lost_output[] = {
            {"--help", output_target::full, "No space left on device"},
            {"--version", output_target::full, "No space left on device"},
            {"--help", output_target::closed, "Bad file descriptor"},
            {"--version", output_target::broken, "Broken pipe"},
        };
        for (const auto& l : lost_output) {
            SCOPED_TRACE(std::string(l.argument) + ": " + l.error);
            transcript t = run_with(name, {l.argument}, l.output);
            EXPECT_EQ(1, t.status);
            EXPECT_EQ(name + ": error writing standard output: " + l.error + "\n", t.error_output);
        }
    }
}

}  // namespace

}  // namespace velorin
