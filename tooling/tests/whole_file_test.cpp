// Whole-or-nothing files: the two phases, kept modes, links, devices.
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool_support.h"
#include "whole_file.h"

namespace velorin {

namespace {

// Counts the folder's entries, which lets the tests check that no temporary file was left behind.
int entries(const scratch_folder& folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.folder))
        ++n;
    return n;
}

TEST(WholeFile, StagedFilesReplaceTheirTargetsOnlyWhenCommitted)
{
    scratch_folder folder;
    std::string a = folder.write("a.txt", "old a");
    std::string b = folder.path("b.txt");
    tooling::write_failure failure;
    {
        // Staging writes the new content aside; neither target changes until commit_file is
        // called.
        tooling::staged_file first, second;
        ASSERT_TRUE(tooling::stage_file(a, "new a", first, failure));
        ASSERT_TRUE(tooling::stage_file(b, "new b", second, failure));
        EXPECT_EQ("old a", read_file(a));
        EXPECT_FALSE(std::filesystem::exists(b));
        ASSERT_TRUE(tooling::commit_file(first, failure));
        EXPECT_EQ("new a", read_file(a));
        // second goes away uncommitted: its temporary file with it.
    }
    // The uncommitted stage leaves neither b.txt nor a temporary file, so a.txt is the only entry.
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_EQ(1, entries(folder));
}

TEST(WholeFile, KeepsTheModeAndTheLinkAndWritesDevicesDirectly)
{
    scratch_folder folder;
    std::string file = folder.write("real.txt", "old");
    ASSERT_EQ(0, chmod(file.c_str(), 0640));
    ASSERT_EQ(0, symlink("real.txt", folder.path("link.txt").c_str()));
    tooling::write_failure failure;
    // Writing through the link must replace the contents of the file it points to.
    ASSERT_TRUE(tooling::write_whole(folder.path("link.txt"), "new", failure));
    EXPECT_EQ("new", read_file(file));
    struct stat info;
    ASSERT_EQ(0, lstat(folder.path("link.txt").c_str(), &info));
    // The link itself must still be a link, not a regular file put in its place.
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(0, stat(file.c_str(), &info));
    // The target keeps its 0640 permissions after being rewritten.
    EXPECT_EQ(0640u, info.st_mode & 07777);
    // Only real.txt and link.txt remain, with no temporary file beside them.
    EXPECT_EQ(2, entries(folder));

    // A device is written directly, and the write succeeds.
    EXPECT_TRUE(tooling::write_whole("/dev/null", "anything", failure));
}

TEST(WholeFile, RefusesFoldersLinkLoopsAndMissingFolders)
{
    scratch_folder folder;
    std::filesystem::create_directory(folder.path("sub"));
    ASSERT_EQ(0, symlink("loop", folder.path("loop").c_str()));
    struct case_ {
        std::string name;
        int code;
    } cases[] = {{"sub", EISDIR}, {"loop", ELOOP}, {"none/x.txt", ENOENT}};
    for (const case_& c : cases) {
        tooling::write_failure failure;
        EXPECT_FALSE(tooling::write_whole(folder.path(c.name), "x", failure)) << c.name;
        EXPECT_EQ(tooling::write_step::create, failure.step) << c.name;
        EXPECT_EQ(c.code, failure.code) << c.name;
    }
    // Only sub and loop remain; none of the failed writes left a file behind.
    EXPECT_EQ(2, entries(folder));
}

TEST(WholeFile, ANameThatLeadsToAPipeIsWrittenStraight)
{
    // /proc/self/fd/N of a pipe is a link whose text, "pipe:[1234]", names
    // no file; the kernel opens the pipe itself by the link's name.
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    // Names the write end of the pipe through its /proc entry.
    std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
    tooling::write_failure failure;
    EXPECT_TRUE(tooling::write_whole(name, "through the pipe\n", failure))
        << static_cast<int>(failure.step) << " " << failure.code;
    ::close(ends[1]);
    char got[64] = {};
    // 17 is the length of the text; the zeroed buffer makes got a terminated string for the
    // comparison below.
    EXPECT_EQ(17, ::read(ends[0], got, sizeof got));
    EXPECT_EQ("through the pipe\n", std::string(got));
    ::close(ends[0]);
}

}  // namespace

}  // namespace velorin
