// ulvex-convert calls an output converted only once it is on disk: its data synced before it is
// named, its folder synced after, then the line. Syncs that fail, a job that throws and a disk that
// fills up are each that item's failure, and the run goes on.

#include "codec_fixtures.h"
#include "program_run.h"
#include "scoped_tmpfs.h"
#include "scratch_environment.h"
#include "sync_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace ulvex::testing {
namespace {

namespace stdfs = std::filesystem;
using fixtures::readBytes;

const std::string kProgram = ULVEX_CONVERT;

class DurableOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        work_.set("HOME", root());
        work_.set("XDG_CONFIG_HOME", root() + "/config");
        // The sanitizers' runtime need not come first: the shims only pass calls on.
        work_.set("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:verify_asan_link_order=0");
    }
    std::string root() const { return work_.root().string(); }
    std::string file(const std::string& relative) {
        const stdfs::path path = work_.root() / relative;
        stdfs::create_directories(path.parent_path());
        return path.string();
    }
    ProgramRun convert(const std::vector<std::string>& args) { return runProgram(kProgram, args, root()); }

    ScratchEnvironment work_{"ulvex-durable-test"};
};

// For each output: the sync of its data (the same inode) before its name, the sync of its folder
// after the name, and the "converted" line printed after both.
void expectSyncedBeforeReported(const std::vector<SyncTraceLine>& trace, const std::string& out,
                                const std::string& target, const char* naming) {
    SCOPED_TRACE(target);
    const NamedOutput output = findNamedOutput(trace, target, naming);
    ASSERT_NE(output.named, trace.end()) << "never named by " << naming;
    EXPECT_NE(output.dataSynced, trace.end()) << "named before its data was synced";
    ASSERT_NE(output.folderSynced, trace.end()) << "its folder was not synced after the name";
    const size_t reported = out.find(" -> " + target + "\n");
    ASSERT_NE(reported, std::string::npos) << out;
    const size_t line = out.rfind('\n', reported) + 1;  // npos + 1 is the start
    EXPECT_EQ(out.compare(line, 10, "converted "), 0) << out;
    EXPECT_GE(line, output.folderSynced->printed) << "reported before it was on disk";
}

TEST_F(DurableOutputTest, AnOutputIsOnDiskBeforeItIsReportedConverted) {
    const std::string wav = file("in/a.wav");
    const std::string mp3 = file("in/b.mp3");
    const std::string replaced = file("in/c.mp3");
    fixtures::makeMusic(wav, 44100, 2, 2.0);
    fixtures::makeMusic(file("in/c.wav"), 22050, 1, 1.0);
    ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "128", wav, mp3}));
    fixtures::writeBytes(replaced, "an older file");
    work_.set("LD_PRELOAD", ULVEX_SYNC_TRACE_SHIM);
    work_.set("ULVEX_SYNC_TRACE", root() + "/trace");

    // New names, two jobs at once.
    ProgramRun run = convert({"-j", "2", wav, mp3});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<SyncTraceLine> trace = readSyncTrace(root() + "/trace");
    expectSyncedBeforeReported(trace, run.out, file("in/a.mp3"), "link");
    expectSyncedBeforeReported(trace, run.out, file("in/b.wav"), "link");

    // -f over an existing file: the old one stays whole until the new one's data is on disk.
    stdfs::remove(root() + "/trace");
    run = convert({"-f", file("in/c.wav")});
    ASSERT_EQ(run.status, 0) << run.err;
    trace = readSyncTrace(root() + "/trace");
    expectSyncedBeforeReported(trace, run.out, replaced, "rename");
    EXPECT_NE(readBytes(replaced), "an older file");
}

TEST_F(DurableOutputTest, ALargeOutputGoesToDiskWhileItGrows) {
    // A 90-second WAV, 16 MB, decoded in a few tens of milliseconds: the disk is asked for it
    // while it grows, so that the sync at the end does not wait for the whole file.
    const std::string mp3 = file("in/long.mp3");
    fixtures::makeMusic(file("src/long.wav"), 44100, 2, 90.0);
    ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "128", file("src/long.wav"), mp3}));
    work_.set("LD_PRELOAD", ULVEX_SYNC_TRACE_SHIM);
    work_.set("ULVEX_SYNC_TRACE", root() + "/trace");
    const ProgramRun run = convert({"-j", "1", mp3});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<SyncTraceLine> trace = readSyncTrace(root() + "/trace");
    const NamedOutput output = findNamedOutput(trace, file("in/long.wav"), "link");
    ASSERT_NE(output.dataSynced, trace.end());
    std::vector<long long> started;
    for (auto line = trace.begin(); line != output.dataSynced; ++line)
        if (line->call == "writeback" && line->inode == output.named->inode) started.push_back(std::stoll(line->text));
    const auto size = static_cast<long long>(stdfs::file_size(file("in/long.wav")));
    ASSERT_GE(started.size(), 2u) << "write-back started " << started.size() << " times for " << size << " bytes";
    EXPECT_TRUE(std::is_sorted(started.begin(), started.end()));
    EXPECT_GT(started.back(), size / 2) << "the sync was left more than half the file";
}

TEST_F(DurableOutputTest, AFailingSyncIsThatItemsFailureAndNamesNothing) {
    const std::string bad = file("in/failing-disk/x.wav");
    const std::string good = file("in/good/y.wav");
    fixtures::makeMusic(bad, 44100, 2, 1.0);
    fixtures::makeMusic(good, 44100, 2, 1.0);
    const std::string kept = file("in/failing-disk/x.mp3");
    fixtures::writeBytes(kept, "the user's older file");
    work_.set("LD_PRELOAD", ULVEX_SYNC_TRACE_SHIM);
    work_.set("ULVEX_FAIL_SYNC_IN", stdfs::path(bad).parent_path().string());

    const ProgramRun run = convert({"-f", "-j", "1", bad, good});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("failed " + bad), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Input/output error"), std::string::npos) << run.err;
    EXPECT_TRUE(readBytes(kept) == "the user's older file") << "the existing target changed";
    EXPECT_EQ(std::distance(stdfs::directory_iterator(stdfs::path(bad).parent_path()), stdfs::directory_iterator()), 2)
        << "only the source and the kept file";
    EXPECT_NE(run.out.find("converted " + good), std::string::npos) << run.out;
    EXPECT_TRUE(fixtures::exists(file("in/good/y.mp3")));
}

TEST_F(DurableOutputTest, AJobThatThrowsFailsItsItemAndTheRunGoesOn) {
    const std::string throwing = file("in/talk.wav");
    const std::string fine = file("in/music.wav");
    fixtures::makeMusic(throwing, 22050, 1, 1.0);
    fixtures::makeMusic(fine, 44100, 2, 1.0);
    work_.set("LD_PRELOAD", ULVEX_THROWING_ENCODER_SHIM);
    work_.set("ULVEX_ENCODER_THROWS_AT", "22050");

    const ProgramRun run = convert({"-j", "2", throwing, fine});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("failed " + throwing), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("an injected fault"), std::string::npos) << run.err;
    EXPECT_FALSE(fixtures::exists(file("in/talk.mp3")));
    EXPECT_NE(run.out.find("converted " + fine), std::string::npos) << run.out;
}

// Three 40-second MP3s decode into 7 MB WAVs each, on a disk with 12 MB free. Items side by side
// would each take part of the room and fail together; what is written must be what a one-at-a-time
// run writes: the first.
TEST_F(DurableOutputTest, AFullDiskWritesWhatOneAtATimeWould) {
    stdfs::create_directories(work_.root() / "small");
    const testing::ScopedTmpfs small(root() + "/small", "12m");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    std::vector<std::string> sources;
    fixtures::makeMusic(file("in/long.wav"), 44100, 2, 40.0);
    for (const char* name : {"one", "two", "three"}) {
        sources.push_back(file(std::string("in/") + name + ".mp3"));
        ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "96", file("in/long.wav"), sources.back()}));
    }
    const auto written = [&](const std::string& jobs) {
        std::vector<std::string> args = {"-j", jobs, "-o", root() + "/small"};
        args.insert(args.end(), sources.begin(), sources.end());
        const ProgramRun run = convert(args);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        std::set<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(root() + "/small")) names.insert(entry.path().filename());
        for (const auto& name : names) stdfs::remove(small.file(name));
        return names;
    };
    const std::set<std::string> expected = {"one.wav"};
    EXPECT_EQ(written("1"), expected);
    EXPECT_EQ(written("3"), expected);
}

}  // namespace
}  // namespace ulvex::testing
