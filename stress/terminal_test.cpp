// The end of a calibrator on a console. The last words stay on the screen
// until the user presses Enter, whether the calibration wrote its file
// (status 0) or stopped without a result (status 1); only when standard
// input has ended is there no pause, as nobody is left to answer it.
//
// The programs run on a pseudo-terminal without echo and without output
// processing, so the bytes read from it are exactly the bytes written, and
// with line editing on, so that ^D at the start of a line ends the input.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "session_texts.h"
#include "transcript.h"

namespace velorin {

namespace {

const std::string pause_text = "\n \n Press Enter to continue \n";
// Only a guard against a program that hangs; no result depends on it.
constexpr int guard_milliseconds = 20000;

// A program running on the slave side of a pseudo-terminal.
struct console_run {
    pid_t child = -1;
    int terminal = -1;  // the master side
    std::string seen;   // everything the program has written so far
};

// Starts the program in the given folder, where it writes its file.
console_run start_on_console(const std::string& program, const std::string& folder = "/tmp")
{
    termios mode{};
    cfmakeraw(&mode);
    mode.c_lflag |= ICANON;  // lines, and ^D as the end of input
    mode.c_cc[VEOF] = 4;
    mode.c_cc[VMIN] = 1;
    console_run run;
    run.child = forkpty(&run.terminal, nullptr, &mode, nullptr);
    if (run.child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        std::string path = program_path(program);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return run;
}

// Reads what the program writes until text has appeared (true) or the
// program has closed the terminal (false).
bool read_until(console_run& run, const std::string& text)
{
    while (run.seen.find(text) == std::string::npos) {
        pollfd p{run.terminal, POLLIN, 0};
        if (poll(&p, 1, guard_milliseconds) <= 0)
            return false;
        char buffer[4096];
        ssize_t got = read(run.terminal, buffer, sizeof buffer);
        if (got <= 0)
            return false;  // EIO: every slave descriptor is closed
        run.seen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

void type(console_run& run, const std::string& text)
{
    ASSERT_EQ(static_cast<ssize_t>(text.size()), write(run.terminal, text.data(), text.size()));
}

// Waits for the program to end; its exit status, or -1.
int exit_status(console_run& run)
{
    int status = 0;
    if (waitpid(run.child, &status, 0) != run.child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The rectangle 48..49 / 9..10 and its three corners, as in the worked
// example, with the right longitude given as the left one (9): the first
// system has no solution.
const char unsolvable_rectcal[] = "48\n49\n9\n9\n100\n1100\n1100\n1100\n100\n100\n";
// Three points of which the first two lie on one pixel: every system
// solves, but the inverse divides by zero, so the model is not finite.
const char two_points_on_one_pixel[] = "48\n9\n100\n1100\n48\n10\n100\n1100\n49\n9\n100\n100\n";

TEST(ConsoleEnd, TheLastWordsWaitForEnterAlsoWhenTheCalibrationFailed)
{
    const struct {
        const char* name;
        const char* program;
        std::string answers;
        std::string last_words;
        int status;
    } cases[] = {
        {"unsolvable system", "rectcal", unsolvable_rectcal, session::no_solution, 1},
        {"model with values that are not finite", "rectfree", two_points_on_one_pixel,
         session::no_solution, 1},
        {"file written", "rectcal",
         "48\n49\n9\n10\n100\n1100\n1100\n1100\n100\n100\nE\nE\nmap.txt\n",
         session::file_prompt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char folder[] = "/tmp/velorin-console-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        console_run run = start_on_console(c.program, folder);
        ASSERT_GT(run.child, 0);
        type(run, c.answers);
        EXPECT_TRUE(read_until(run, pause_text)) << run.seen;
        EXPECT_TRUE(ends_with(run.seen, c.last_words + pause_text)) << run.seen;
        // The pause is the program waiting to read: it cannot have ended.
        int status = 0;
        EXPECT_EQ(0, waitpid(run.child, &status, WNOHANG));
        type(run, "\n");
        EXPECT_EQ(c.status, exit_status(run));
        close(run.terminal);
        unlink((std::string(folder) + "/map.txt").c_str());
        EXPECT_EQ(0, rmdir(folder));
    }
}

TEST(ConsoleEnd, NoPauseAfterTheEndOfInput)
{
    // ^D after the first two answers: the program ends the open prompt's
    // line and stops with status 1 at once.
    for (const char* program : {"rectcal", "rectfree", "conecal", "quadcal"}) {
        SCOPED_TRACE(program);
        console_run run = start_on_console(program);
        ASSERT_GT(run.child, 0);
        type(run, "48\n9\n\x04");
        EXPECT_FALSE(read_until(run, pause_text));
        EXPECT_TRUE(ends_with(run.seen, ": \n")) << run.seen;
        EXPECT_EQ(1, exit_status(run));
        close(run.terminal);
    }
}

}  // namespace

}  // namespace velorin
