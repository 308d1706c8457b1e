// The tool frame's one-line messages. Its set-up, --help, --version and
// failures are tested through the tools themselves (their program tests).
#include <gtest/gtest.h>
#include <string>

#include "tool_frame.h"

namespace velorin {

namespace {

TEST(ToolFrame, MessagesStayOneLineOfText)
{
    const struct {
        std::string message, line;
    } cases[] = {
        {"map.txt: cannot read", "map.txt: cannot read"},
        {"unknown option '--x\ny'", "unknown option '--x\\x0Ay'"},
        {"a\rb\tc", "a\\x0Db\\x09c"},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},  // an escape sequence
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"del\x7f", "del\\x7F"},
        {"K\xc3\xb6ln \xe2\x86\x92.png", "K\xc3\xb6ln \xe2\x86\x92.png"},  // UTF-8 passes
        {"sc\xe4n.png", "sc\xe4n.png"},               // so does a Latin-1 letter
        {"csi \xc2\x9b" "2J", "csi \\xC2\\x9B2J"},      // U+009B, a C1 control
        {"csi \x9b" "2J", "csi \\x9B2J"},              // the same as one byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, tooling::one_line(c.message)) << c.line;
}

}  // namespace

}  // namespace velorin
