// Thousands of seeded sessions per program, valid answers mixed with hostile
// lines. Every run must end on its own with status 0 or 1 and nothing on
// standard error (no sanitizer report), and leave either nothing or one
// complete coefficient file; a run that ended early leaves nothing.

#include <gtest/gtest.h>
#include <random>
#include <string>

#include "hostile_sessions.h"
#include "sessions.h"
#include "transcript.h"

namespace velorin {

namespace {

// The long run (CTest label "long": ./test-all --long, and CI) plays
// thousands under the sanitizers, where the runs are meant to be checked,
// and a smaller share in the plain build; the everyday run a sample of each.
#if defined(STRESS_LONG_RUN) && defined(__SANITIZE_ADDRESS__)
constexpr int sessions_per_program = 2000;
#elif defined(STRESS_LONG_RUN)
constexpr int sessions_per_program = 300;
#else
constexpr int sessions_per_program = 60;
#endif
constexpr double seconds_per_run = 10.0;

class DialogueStress : public ::testing::TestWithParam<program_session> {};

TEST_P(DialogueStress, HostileSessionsEndCleanly)
{
    const program_session& session = GetParam();
    std::mt19937 random(hostile_seed);
    run_options options;
    options.timeout_seconds = seconds_per_run;
    for (int i = 0; i < sessions_per_program; ++i) {
        std::string input = hostile_session(session, random);
        transcript t = run_transcript(program_path(session.program), input, options);
        SCOPED_TRACE("session " + std::to_string(i));
        ASSERT_FALSE(t.timed_out);
        ASSERT_TRUE(t.status == 0 || t.status == 1) << t.status;
        ASSERT_EQ("", t.error_output);
        if (t.status == 1) {
            ASSERT_TRUE(t.files.empty());
        }
        ASSERT_LE(t.files.size(), 1u);
        for (const auto& [name, bytes] : t.files)
            ASSERT_TRUE(complete_block_file(bytes)) << name << ":\n" << bytes;
    }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, DialogueStress, ::testing::ValuesIn(valid_sessions()),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace

}  // namespace velorin
