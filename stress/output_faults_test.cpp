// Standard output that cannot be written: a full device, a closed
// descriptor, a pipe whose reader went away. Each program runs its whole
// dialogue, writes its file as usual, and ends with status 1 and one line on
// standard error naming itself and the error. And an output file that
// cannot be written whole under the file-size limit.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "session_texts.h"
#include "sessions.h"
#include "transcript.h"

namespace velorin {

namespace {

class OutputFaults : public ::testing::TestWithParam<program_session> {};

TEST_P(OutputFaults, AreReportedWithStatusOneAndTheFileStaysIntact)
{
    const program_session& session = GetParam();
    const std::string input = joined_lines(session.answers);
    transcript normal = run_transcript(program_path(session.program), input);
    ASSERT_EQ(0, normal.status);
    ASSERT_EQ("", normal.error_output);
    ASSERT_EQ(session.writes_file ? 1u : 0u, normal.files.size());

    const struct {
        output_target target;
        const char* error;
    } faults[] = {
        {output_target::full, "No space left on device"},
        {output_target::closed, "Bad file descriptor"},
        {output_target::broken, "Broken pipe"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.error);
        run_options options;
        options.output = fault.target;
        transcript t = run_transcript(program_path(session.program), input, options);
        EXPECT_FALSE(t.timed_out);
        EXPECT_EQ(1, t.status);
        EXPECT_EQ(std::string(session.program) + ": error writing standard output: " + fault.error
                      + "\n",
                  t.error_output);
        // The file holds the block and nothing of the dialogue.
        EXPECT_EQ(normal.files, t.files);
    }
}

class FileSizeLimit : public ::testing::TestWithParam<program_session> {};

// As `ulimit -f` in a shell, with SIGXFSZ at its default action: a write
// past the limit is an error the calibrator reports, not a signal that kills
// it. Each name is refused with "Error writing output file!", its partial
// file removed; the end of input then ends the program with status 1.
TEST_P(FileSizeLimit, IsAWriteErrorNotAKill)
{
    const program_session& session = GetParam();
    std::vector<std::string> answers = session.answers;
    answers.back() = "map.txt";
    transcript normal = run_transcript(program_path(session.program), joined_lines(answers));
    ASSERT_EQ(0, normal.status);
    ASSERT_EQ(1u, normal.files.count("map.txt"));
    // `ulimit -f 1` (1024 bytes) stops the nine-value blocks of conecal and
    // quadcal; the three-value blocks (428 bytes) need a lower limit.
    const std::size_t block_size = normal.files.at("map.txt").size();
    run_options options;
    options.file_size_limit = block_size > 1024 ? 1024 : 256;
    ASSERT_GT(block_size, static_cast<std::size_t>(options.file_size_limit));

    answers.push_back("ok.txt");
    transcript t = run_transcript(program_path(session.program), joined_lines(answers), options);
    EXPECT_FALSE(t.timed_out);
    EXPECT_EQ(normal.output + session::cannot_write + session::file_prompt
                  + session::cannot_write + session::file_prompt + "\n",
              t.output);
    EXPECT_EQ(1, t.status);
    EXPECT_EQ("", t.error_output);
    EXPECT_TRUE(t.files.empty());
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, OutputFaults, ::testing::ValuesIn(valid_sessions()),
                         [](const auto& info) { return std::string(info.param.program); });

std::vector<program_session> calibrator_sessions()
{
    std::vector<program_session> sessions;
    for (const program_session& session : valid_sessions())
        if (session.writes_file)
            sessions.push_back(session);
    return sessions;
}

INSTANTIATE_TEST_SUITE_P(Calibrators, FileSizeLimit, ::testing::ValuesIn(calibrator_sessions()),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace

}  // namespace velorin
