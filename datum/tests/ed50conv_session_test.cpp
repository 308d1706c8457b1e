#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <random>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "answer_lines.h"
#include "ed50.h"
#include "reference_angle.h"
#include "reference_position.h"
#include "transcript.h"

namespace velorin {

namespace {

const std::string banner =
    "*******************************************************************\n"
    "*                                                                 *\n"
    "*             ED50 --> WGS84 Map Coordinate Converter             *\n"
    "*                   V 1.5, for use with Velorin                   *\n"
    "*                                                                 *\n"
    "*******************************************************************\n"
    "\n(Exit Loop by entering E<CR>)\n";
const std::string latitude_prompt = "\nED50-Latitude  : ";
const std::string longitude_prompt = "ED50-Longitude : ";

std::string answer(const std::string& position)
{
    return "WGS84-Position is " + position + "\n";
}

struct session_case {
    const char* name;
    std::string input;
    std::string output;
};

TEST(Ed50convSession, WholeSessions)
{
    const std::string reference = answer(
        "51.999263 (51\xa1" "59'57.35\"N), 9.998852 (9\xa1" "59'55.87\"E)");
    const session_case cases[] = {
        {"three worked positions, then E",
         "52\n10\n48 8 0\n11 35\n40\n-3\nE\n",
         banner + latitude_prompt + longitude_prompt + reference
             + latitude_prompt + longitude_prompt
             + answer("48.132498 (48\xa1" "7'56.99\"N), 11.582294 (11\xa1" "34'56.26\"E)")
             + latitude_prompt + longitude_prompt
             + answer("39.998793 (39\xa1" "59'55.65\"N), -3.001351 (3\xa1" "0'4.86\"W)")
             + latitude_prompt},
        {"E at the longitude prompt discards the latitude",
         "52\ne\n",
         banner + latitude_prompt + longitude_prompt},
        {"refused lines ring the bell and ask again",
         "90 0 1\n\n52,0\n180.5\n10 0 0\n" + std::string(300, '5') + "\nExit\n",
         banner + latitude_prompt + "\a" + latitude_prompt + "\a" + latitude_prompt
             + longitude_prompt + "\a" + longitude_prompt + reference
             + latitude_prompt + "\a" + latitude_prompt},
        {"end of input at the latitude prompt",
         "52\n10\n",
         banner + latitude_prompt + longitude_prompt + reference + latitude_prompt + "\n"},
        {"end of input at the longitude prompt, last line without line end",
         "52\n10",
         banner + latitude_prompt + longitude_prompt + reference + latitude_prompt + "\n"},
        {"end of input at the longitude prompt",
         "52\n",
         banner + latitude_prompt + longitude_prompt + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transcript run = run_transcript(program_path("ed50conv"), c.input);
        EXPECT_EQ(c.output, run.output);
        EXPECT_EQ(0, run.status);
        EXPECT_TRUE(run.files.empty());
        EXPECT_EQ("", run.error_output);
    }
}

// ---------------------------------------------------- against the plain road

// One answer line of a long session: mostly positions as a prepared list
// holds them (six decimals, inside the area of the equations), which the
// converter takes several at a time, and among them every other kind of
// line, which takes the ordinary road: degrees, minutes and seconds,
// commas, numbers out of range or with 60 minutes, blanks before and
// after, empty lines, lines of more than 79 characters, carriage returns,
// and the odd forms of the differential tests of the reading.
std::string session_line(std::mt19937_64& random, bool latitude)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    char text[128];
    switch (random() % 24) {
    case 0:  // degrees, minutes and seconds
        std::snprintf(text, sizeof text, "%d %d %.*f", static_cast<int>(random() % 80),
                      static_cast<int>(random() % 60), static_cast<int>(random() % 3),
                      unit(random) * 60);
        return text;
    case 1:  // a comma for the point
        std::snprintf(text, sizeof text, "%.4f", unit(random) * 80);
        *std::strchr(text, '.') = ',';
        return text;
    case 2:  // out of range, or 60 minutes
        if (random() % 2)
            std::snprintf(text, sizeof text, "%.6f", (latitude ? 90.0 : 180.0) + unit(random));
        else
            std::snprintf(text, sizeof text, "%d 60", static_cast<int>(random() % 80));
        return text;
    case 3:  // blanks before and after, a carriage return
        std::snprintf(text, sizeof text, " \t%.6f %s", unit(random) * 40, random() % 2 ? "\r" : "");
        return text;
    case 4:  // empty or blank
        return random() % 2 ? "" : "  ";
    case 5:  // too long: more than 79 characters of plain numbers
        return std::string(70 + random() % 20, ' ') + std::to_string(random() % 80);
    case 6:
    case 7:
    case 8:
        return answer_line(random);
    default:  // a prepared list
        if (latitude)
            std::snprintf(text, sizeof text, "%.6f", 36 + 35 * unit(random));
        else
            std::snprintf(text, sizeof text, "%.6f", -10 + 40 * unit(random));
        return text;
    }
}

// What the converter answers to the lines (each without its line end),
// done the plain way: every line judged by sscanf (reference_angle), every
// position shown by snprintf (reference_position).
std::string plain_session(const std::vector<std::string>& lines)
{
    std::string output = banner;
    std::size_t next = 0;
    bool ended = false;
    // Asks until a line is accepted; false at the exit answer or the end.
    auto ask = [&](const std::string& prompt, double limit, double& value) {
        for (;;) {
            output += prompt;
            if (next == lines.size()) {
                ended = true;
                return false;
            }
            const std::string& line = lines[next++];
            if (!line.empty() && (line[0] == 'E' || line[0] == 'e'))
                return false;
            if (reference_angle(line, -limit, limit, value))
                return true;
            output += "\a";
        }
    };
    geo_position ed50{}, wgs84{};
    while (ask(latitude_prompt, 90.0, ed50.latitude) && ask(longitude_prompt, 180.0, ed50.longitude)) {
        ed50_to_wgs84(ed50, wgs84);
        output += answer(reference_position(wgs84.latitude, wgs84.longitude));
    }
    if (ended)
        output += "\n";
    return output;
}

// Where two long texts part, with a little of each around that place: a
// failure shows this rather than both texts whole.
std::string where_they_part(const std::string& expected, const std::string& actual)
{
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    std::size_t from = at < 80 ? 0 : at - 80;
    return "the texts part at byte " + std::to_string(at) + "\nexpected: ..."
           + expected.substr(from, 160) + "\nactual:   ..." + actual.substr(from, 160);
}

// Long sessions, each some 50 to 150 KB of answers, so that the input
// buffer (64 KiB) ends inside lines of every kind; each ends in its own way:
// an exit answer, the end of input after a line end, or a last line
// without one.
TEST(Ed50convSession, LongSessionsAgreeWithThePlainRoad)
{
    std::mt19937_64 random(1953);
    const long sessions = scaled(24);
    for (long session = 0; session < sessions; ++session) {
        std::vector<std::string> lines;
        long count = 6000 + static_cast<long>(random() % 12000);
        for (long i = 0; i < count; ++i)
            lines.push_back(session_line(random, i % 2 == 0));
        int ending = static_cast<int>(random() % 3);
        if (ending == 0)
            lines.push_back(random() % 2 ? "E" : "exit 47");
        std::string input;
        for (const std::string& line : lines)
            input += line + (random() % 50 == 0 ? "\r\n" : "\n");
        if (ending == 2)
            input.pop_back();
        // A carriage return before the line end is part of the line.
        std::vector<std::string> read_lines;
        std::size_t start = 0;
        for (std::size_t end; (end = input.find('\n', start)) != std::string::npos; start = end + 1)
            read_lines.push_back(input.substr(start, end - start));
        if (start < input.size())
            read_lines.push_back(input.substr(start));

        transcript run = run_transcript(program_path("ed50conv"), input);
        ASSERT_EQ(0, run.status) << "session " << session;
        std::string expected = plain_session(read_lines);
        ASSERT_TRUE(expected == run.output)
            << "session " << session << ": " << where_they_part(expected, run.output);
    }
}

// Reads from fd until the text has arrived or the time is up.
bool wait_for(int fd, const std::string& text, std::string& seen, int milliseconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (seen.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

TEST(Ed50convTerminal, OnAConsoleTheProgramPausesForOneCharacter)
{
    // A raw terminal passes the bytes unchanged and echoes nothing.
    termios raw{};
    cfmakeraw(&raw);
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, &raw, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string path = program_path("ed50conv");
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    ASSERT_TRUE(wait_for(terminal, "ED50-Latitude  : ", seen, 5000));
    ASSERT_EQ(2, write(terminal, "E\n", 2));
    ASSERT_TRUE(wait_for(terminal, "\n \n Press Enter to continue \n", seen, 5000));
    EXPECT_EQ("\nED50-Latitude  : \n \n Press Enter to continue \n",
              seen.substr(seen.find("\nED50-Latitude")));
    // The pause is the program waiting to read: it cannot have ended.
    int status = 0;
    EXPECT_EQ(0, waitpid(child, &status, WNOHANG)) << "the program did not wait";
    ASSERT_EQ(1, write(terminal, "x", 1));
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    close(terminal);
}

TEST(Ed50convTerminal, RedirectedOutputGetsNoPause)
{
    transcript run = run_transcript(program_path("ed50conv"), "E\n");
    EXPECT_EQ(std::string::npos, run.output.find("Press Enter"));
    EXPECT_EQ(0, run.status);
}

TEST(Ed50convPipes, EveryPromptArrivesBeforeTheProgramWaits)
{
    int to_child[2], from_child[2];
    ASSERT_EQ(0, pipe(to_child));
    ASSERT_EQ(0, pipe(from_child));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        close(to_child[1]);
        close(from_child[0]);
        std::string path = program_path("ed50conv");
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    std::string seen;
    EXPECT_TRUE(wait_for(from_child[0], "ED50-Latitude  : ", seen, 5000));
    ASSERT_EQ(3, write(to_child[1], "52\n", 3));
    EXPECT_TRUE(wait_for(from_child[0], "ED50-Longitude : ", seen, 5000));
    ASSERT_EQ(3, write(to_child[1], "10\n", 3));
    EXPECT_TRUE(wait_for(from_child[0], "E)\n\nED50-Latitude  : ", seen, 5000));
    close(to_child[1]);
    int status = 0;
    waitpid(child, &status, 0);
    close(from_child[0]);
    EXPECT_EQ(0, WEXITSTATUS(status));
}

// Where the converter's standard output goes in the lost-output cases.
enum class lost_output {
    reader_gone_at_start,  // a pipe whose reader is closed before the start
    reader_leaves,         // a pipe whose reader takes 10 bytes and leaves
    full_device,           // /dev/full
};

// The converter stops at the first write that fails, even though its input
// never ends: the test keeps the input pipe open, with 40,000 positions in
// it (about 4 MB of answers, four times what even the widened pipe of a
// long list holds, so the program cannot be waiting for input when the
// reader leaves). Reading on to the end
// of input would hang here; the guard below only turns such a hang into a
// failure.
TEST(Ed50convPipes, StopsAtTheFirstFailedWriteThoughItsInputNeverEnds)
{
    const struct {
        lost_output target;
        const char* message;
    } cases[] = {
        {lost_output::reader_gone_at_start, "ed50conv: error writing standard output: Broken pipe\n"},
        {lost_output::reader_leaves, "ed50conv: error writing standard output: Broken pipe\n"},
        {lost_output::full_device,
         "ed50conv: error writing standard output: No space left on device\n"},
    };
    std::string positions;
    for (int i = 0; i < 40000; ++i)
        positions += "52\n10\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.target));
        int input[2], output[2], errors[2];
        ASSERT_EQ(0, pipe(input));
        ASSERT_EQ(0, pipe(output));
        ASSERT_EQ(0, pipe(errors));
        // Fits the empty pipe once it is widened, so the write cannot block.
        ASSERT_GE(fcntl(input[1], F_SETPIPE_SZ, 1048576), static_cast<int>(positions.size()));
        ASSERT_EQ(static_cast<ssize_t>(positions.size()),
                  write(input[1], positions.data(), positions.size()));
        int full = open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        if (c.target == lost_output::reader_gone_at_start)
            close(output[0]);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(input[0], 0);
            dup2(c.target == lost_output::full_device ? full : output[1], 1);
            dup2(errors[1], 2);
            // The child holds no other end of the pipes: a read end of its
            // own output would keep that pipe alive.
            for (int fd : {input[0], input[1], output[1], errors[0], errors[1], full})
                close(fd);
            if (c.target != lost_output::reader_gone_at_start)
                close(output[0]);
            std::string path = program_path("ed50conv");
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        close(errors[1]);
        close(full);
        if (c.target == lost_output::reader_leaves) {
            std::string seen;
            char buffer[10];
            while (seen.size() < sizeof buffer) {
                ssize_t got = read(output[0], buffer, sizeof buffer - seen.size());
                ASSERT_GT(got, 0);
                seen.append(buffer, static_cast<std::size_t>(got));
            }
            EXPECT_EQ("**********", seen);
        }
        if (c.target != lost_output::reader_gone_at_start)
            close(output[0]);

        // Guard against a hang only: a generous limit, no measure of speed.
        int process = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
        ASSERT_GE(process, 0);
        pollfd ended{process, POLLIN, 0};
        bool ended_in_time = poll(&ended, 1, 30000) == 1;
        close(process);
        if (!ended_in_time)
            kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        close(input[1]);
        ASSERT_TRUE(ended_in_time) << "ed50conv went on waiting for input";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(1, WEXITSTATUS(status));
        std::string message;
        char buffer[256];
        for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, static_cast<std::size_t>(got));
        close(errors[0]);
        EXPECT_EQ(c.message, message);
    }
}

}  // namespace

}  // namespace velorin
