// The shared command-line scanner: what it keeps, what it hands on, and
// its refusals in command-line order.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "command_line.h"

namespace velorin {

namespace {

// Holds one scan: whether it succeeded, the first refusal, a trace of the options handed on, and
// the command_line the scanner filled.
struct scan_result {
    bool ok = false;
    std::string error;
    std::string seen;  // "name=value;" for each option handed on
    tooling::command_line line;
};

// Adds a program name as argv[0], then scans with two valued options, one flag and an operand that
// is required and may not be empty.
scan_result scan(std::vector<const char*> args)
{
    args.insert(args.begin(), "tool");
    tooling::command_syntax syntax;
    syntax.valued = {"--size", "-o"};
    syntax.flags = {"--world"};
    syntax.operand = "block file";
    syntax.operand_required = true;
    syntax.empty_operand_refused = true;
    scan_result r;
    // The reader refuses the value "bad" and records every other option, so the tests can see both
    // what was handed on and in what order.
    auto read = [&](const std::string& name, const std::string& value, std::string& error) {
        if (value == "bad") {
            error = name + ": bad";
            return false;
        }
        r.seen += name + "=" + value + ";";
        return true;
    };
    r.ok = tooling::scan_command_line(static_cast<int>(args.size()), args.data(), syntax, read,
                                      r.line, r.error);
    return r;
}

TEST(CommandLine, HandsOnOptionsInOrderAndKeepsTheOperand)
{
    scan_result r = scan({"--size=3x4", "cal.txt", "-o", "out", "--world", "--", "--x"});
    EXPECT_FALSE(r.ok);  // "--x" after "--" is a second operand
    EXPECT_EQ("more than one block file given ('cal.txt', '--x')", r.error);

    // "-" is taken as the operand, "-o -" hands on "-" as a value and "--size =" hands on "="; a
    // flag is handed on with an empty value.
    r = scan({"--world", "-o", "-", "--size", "=", "-"});
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ("--world=;-o=-;--size==;", r.seen);
    EXPECT_EQ("-", r.line.operand);

    // --help alone succeeds even though the operand is required.
    r = scan({"--help"});
    EXPECT_TRUE(r.ok && r.line.help && !r.line.version);
}

TEST(CommandLine, RefusesWithTheFirstFault)
{
    struct case_ {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--colour", "cal.txt"}, "unknown option '--colour'"},
        {{"--world=1", "cal.txt"}, "unknown option '--world=1'"},
        {{"-ofile", "cal.txt"}, "unknown option '-ofile'"},
        {{"cal.txt", "-o"}, "option '-o' needs a value"},
        {{"--size", "bad", "--colour"}, "--size: bad"},
        {{""}, "the block file name is empty"},
        {{"--world"}, "no block file given"},
    };
    // Each case expects the first fault: in "--size bad --colour" the reader's refusal comes
    // before the unknown option.
    for (const case_& c : cases) {
        scan_result r = scan(c.args);
        EXPECT_FALSE(r.ok) << c.error;
        EXPECT_EQ(c.error, r.error);
    }
}

}  // namespace

}  // namespace velorin
