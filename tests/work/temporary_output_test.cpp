/*
 * Tests TemporaryOutput, which gives a conversion a file in the target's folder that does not
 * carry the target's name until commit. Every case runs twice: once with a file that has no name,
 * and once with a hidden name. The checks are that discarding leaves the folder as it was, that
 * commit renames the file and leaves nothing else, that an existing target is replaced only when
 * asked and keeps its permissions, that a missing folder is refused, and that a process ending
 * mid-write leaves no file.
 */
#include "temporary_output.h"
#include "codec_fixtures.h"
#include "folder_names.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

namespace ulvex::work {
namespace {

using fixtures::readBytes;
using fixtures::TempDir;
using fixtures::writeBytes;

// Every case runs with the unnamed file and with the hidden name of file systems without O_TMPFILE.
class TemporaryOutputTest : public ::testing::TestWithParam<bool> {
protected:
    // forceHiddenNames is set for the whole process, so the destructor sets it back for the tests
    // that follow.
    TemporaryOutputTest() { TemporaryOutput::forceHiddenNames(GetParam()); }
    ~TemporaryOutputTest() override { TemporaryOutput::forceHiddenNames(false); }

    TempDir dir;
    // Declared after `dir`, so the folder exists when the path is built.
    std::string target = dir.file("song.wav");
};

TEST_P(TemporaryOutputTest, NothingCarriesTheTargetsNameUntilCommitAndDiscardLeavesTheFolderAsItWas) {
    writeBytes(dir.file("other.wav"), "other");
    {
        TemporaryOutput output(target);
        EXPECT_EQ(output.hidden(), GetParam());
        writeBytes(output.path(), "new audio");
        EXPECT_EQ(readBytes(output.path()), "new audio");
        EXPECT_FALSE(fixtures::exists(target));
    }
    // The output went out of scope without a commit, which discards it.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"other.wav"});
}

TEST_P(TemporaryOutputTest, CommitGivesTheCompleteFileItsNameAndNothingElseRemains) {
    TemporaryOutput output(target);
    writeBytes(output.path(), "new audio");
    EXPECT_EQ(output.commit(false), TemporaryOutput::Commit::done);
    EXPECT_EQ(readBytes(target), "new audio");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"song.wav"});
}

TEST_P(TemporaryOutputTest, ExistingTargetIsKeptUnlessReplacedAndThenKeepsItsPermissions) {
    writeBytes(target, "old audio");
    ::chmod(target.c_str(), 0640);
    TemporaryOutput output(target);
    writeBytes(output.path(), "new audio");
    // A refused commit keeps the new bytes, so a later commit with true can still replace the old
    // file.
    EXPECT_EQ(output.commit(false), TemporaryOutput::Commit::targetExists);
    EXPECT_EQ(readBytes(target), "old audio");
    EXPECT_EQ(output.commit(true), TemporaryOutput::Commit::done);
    EXPECT_EQ(readBytes(target), "new audio");
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The replaced file keeps the old file's mode rather than taking that of the new one.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"song.wav"});
}

TEST_P(TemporaryOutputTest, FolderThatDoesNotExistIsRefused) {
    // The constructor throws and creates nothing.
    EXPECT_THROW(TemporaryOutput(dir.file("missing/song.wav")), std::system_error);
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

// The end no destructor sees: a termination signal for the hidden name, SIGKILL for the unnamed file.
TEST_P(TemporaryOutputTest, ProcessEndingMidWriteLeavesNothing) {
    // SIGTERM leaves room for the handler set by removeHiddenOutputsOnTermination to remove a
    // hidden name. SIGKILL cannot be caught, so the test relies on a file with no name vanishing
    // with the process.
    const int signal = GetParam() ? SIGTERM : SIGKILL;
    // The body runs in a child process. The output is created with new and never deleted, so no
    // destructor can clean it up.
    EXPECT_EXIT(
        {
            removeHiddenOutputsOnTermination();
            auto* output = new TemporaryOutput(target);
            writeBytes(output->path(), "half an output");
            std::raise(signal);
        },
        ::testing::KilledBySignal(signal), "");
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TemporaryOutputTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "HiddenName" : "Unnamed"; });

}  // namespace
}  // namespace ulvex::work
