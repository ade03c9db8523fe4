// The window's batch counts an output written only once it is on disk: its data synced before it is
// named, its folder synced after, the summary after both. Syncs that fail, a job that throws and a
// disk that fills up are each that item's failure, and the batch goes on. The preloaded shims
// (ulvex_output_sync_trace, ulvex_throwing_encoder) see and make the system's side of it.

#include "codec_fixtures.h"
#include "fake_event_loop.h"
#include "headless_batch.h"
#include "scoped_tmpfs.h"
#include "sync_trace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace ulvex::testing {
namespace {

namespace stdfs = std::filesystem;
using fixtures::readBytes;
using fixtures::TempDir;

constexpr auto kTick = std::chrono::milliseconds(3);
constexpr auto kGiveUp = std::chrono::minutes(2);

class WindowDurableOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!getenv("LD_PRELOAD")) GTEST_SKIP() << "runs with the shims preloaded (ctest sets it)";
        folder_ = stdfs::canonical(dir_.path()).string();
    }
    void TearDown() override {
        for (const char* name : {"ULVEX_SYNC_TRACE", "ULVEX_FAIL_SYNC_IN", "ULVEX_ENCODER_THROWS_AT"}) unsetenv(name);
    }
    std::string file(const std::string& relative) const {
        const stdfs::path path = stdfs::path(folder_) / relative;
        stdfs::create_directories(path.parent_path());
        return path.string();
    }
    // The batch over these items, every question answered Yes; the movie's summary goes into the
    // trace when one is kept.
    HeadlessBatch& run(const std::vector<std::string>& items, int jobs = 2, ConversionSettings settings = {}) {
        batch_ = std::make_unique<HeadlessBatch>(items, settings, events_, jobs);
        batch_->dialogs.answers.assign(8, MessageAnswer::Yes);
        if (const char* trace = getenv("ULVEX_SYNC_TRACE"))
            batch_->movie.onWrite = [trace = std::string(trace)](const std::string& path, const std::string& value) {
                if (path == "_root.conversionSummary")
                    std::ofstream(trace, std::ios::app) << "summary 0 0 " << value << '\n';
            };
        batch_->batch->startConversion();
        batch_->runToTheEnd(kTick, kGiveUp);
        EXPECT_FALSE(batch_->timer.enabled()) << "the batch did not end";
        return *batch_;
    }
    static std::string messages(const HeadlessBatch& batch) {
        std::string all;
        for (const auto& shown : batch.dialogs.messages) all += shown.text + "\n";
        return all;
    }

    TempDir dir_;
    std::string folder_;
    FakeEventLoop events_;
    std::unique_ptr<HeadlessBatch> batch_;
};

// Three items go the three ways a target can be reached: a.wav and b.mp3 get new targets, while
// c.wav meets an existing c.mp3. The trace must show each output named only after its data was
// synced, and its folder synced after the name and before the summary.
TEST_F(WindowDurableOutputTest, AnOutputIsOnDiskBeforeTheBatchCountsIt) {
    const std::string wav = file("in/a.wav");
    const std::string mp3 = file("in/b.mp3");
    fixtures::makeMusic(wav, 44100, 2, 2.0);
    fixtures::makeMusic(file("in/c.wav"), 22050, 1, 1.0);
    // lame turns a.wav into b.mp3, so the batch has a real MP3 source to decode into b.wav.
    ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "128", wav, mp3}));
    // An existing c.mp3 raises the overwrite question, and answering Yes makes its naming a rename
    // over the old file rather than a link.
    fixtures::writeBytes(file("in/c.mp3"), "an older file");
    setenv("ULVEX_SYNC_TRACE", file("trace").c_str(), 1);

    const HeadlessBatch& batch = run({wav, mp3, file("in/c.wav")});
    // Only the overwrite question is shown, so no item failed.
    EXPECT_EQ(messages(batch), "This file " + file("in/c.mp3") + " exits. Do you want to overwrite it ??\n");
    const auto trace = readSyncTrace(file("trace"));
    // The summary line written by run() is found by its call name among the shim's lines.
    const auto summary = std::find_if(trace.begin(), trace.end(), [](const auto& l) { return l.call == "summary"; });
    ASSERT_NE(summary, trace.end());
    // All three count as written, including the overwritten c.mp3.
    EXPECT_EQ(summary->text.substr(0, 10), "written=3;");
    for (const auto& [target, naming] :
         {std::pair{file("in/a.mp3"), "link"}, {file("in/b.wav"), "link"}, {file("in/c.mp3"), "rename"}}) {
        SCOPED_TRACE(target);
        // Each iterator points into the one ordered trace, so comparing them compares the order of
        // the calls.
        const NamedOutput output = findNamedOutput(trace, target, naming);
        ASSERT_NE(output.named, trace.end()) << "never named by " << naming;
        EXPECT_NE(output.dataSynced, trace.end()) << "named before its data was synced";
        ASSERT_NE(output.folderSynced, trace.end()) << "its folder was not synced after the name";
        // The folder sync must come before the summary line, or the batch counted an output not
        // yet on disk.
        EXPECT_LT(output.folderSynced, summary) << "counted before it was on disk";
    }
    // The old contents are gone, so the rename really replaced the target.
    EXPECT_NE(readBytes(file("in/c.mp3")), "an older file");
}

TEST_F(WindowDurableOutputTest, AFailingSyncIsThatItemsFailureAndNamesNothing) {
    const std::string bad = file("in/failing-disk/x.wav");
    const std::string good = file("in/good/y.wav");
    fixtures::makeMusic(bad, 44100, 2, 1.0);
    fixtures::makeMusic(good, 44100, 2, 1.0);
    fixtures::writeBytes(file("in/failing-disk/x.mp3"), "the user's older file");
    // Syncs inside the failing-disk folder fail; the expected message shows they fail with an
    // input/output error.
    setenv("ULVEX_FAIL_SYNC_IN", stdfs::path(bad).parent_path().c_str(), 1);

    const HeadlessBatch& batch = run({bad, good});
    // Number 57 carries the system's error text for the target that could not be brought to disk.
    EXPECT_NE(messages(batch).find("Erro No57occured. Error Description Cannot bring the output " +
                                   file("in/failing-disk/x.mp3") + " to disk: Input/output error"),
              std::string::npos)
        << messages(batch);
    // The failed item must leave the user's existing file exactly as it was.
    EXPECT_TRUE(readBytes(file("in/failing-disk/x.mp3")) == "the user's older file") << "the existing target changed";
    // Only x.wav and x.mp3 remain, so nothing half-written is left beside them.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(file("in/failing-disk")), stdfs::directory_iterator()), 2);
    // The other folder's syncs succeed, so its item still converts.
    EXPECT_TRUE(fixtures::exists(file("in/good/y.mp3")));
}

TEST_F(WindowDurableOutputTest, AJobThatThrowsFailsItsItemAndTheBatchGoesOn) {
    const std::string throwing = file("in/talk.wav");
    const std::string fine = file("in/music.wav");
    fixtures::makeMusic(throwing, 22050, 1, 1.0);
    fixtures::makeMusic(fine, 44100, 2, 1.0);
    // The value matches talk.wav's 22050 Hz rate only, so the 44100 Hz item runs untouched.
    setenv("ULVEX_ENCODER_THROWS_AT", "22050", 1);

    const HeadlessBatch& batch = run({throwing, fine});
    // The throw becomes error 51 for that item alone, with the exception's text as the
    // description.
    EXPECT_EQ(messages(batch),
              "Erro No51occured. Error Description The conversion of " + throwing + " failed: an injected fault\n");
    // A throwing job leaves no output behind.
    EXPECT_FALSE(fixtures::exists(file("in/talk.mp3")));
    EXPECT_TRUE(fixtures::exists(file("in/music.mp3")));
}

// Three 40-second MP3s decode into 7 MB WAVs each, on a disk with 12 MB free: the window writes what
// a one-at-a-time batch writes, the first.
TEST_F(WindowDurableOutputTest, AFullDiskWritesWhatOneAtATimeWould) {
    // The mount point has to exist before the tmpfs can be put on it.
    stdfs::create_directories(file("small"));
    const ScopedTmpfs small(file("small"), "12m");
    // Mounting needs rights the test may not have, so the test is skipped rather than failed.
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    std::vector<std::string> sources;
    // One 40-second WAV is encoded three times, giving three sources of the same size.
    fixtures::makeMusic(file("in/long.wav"), 44100, 2, 40.0);
    for (const char* name : {"one", "two", "three"}) {
        sources.push_back(file(std::string("in/") + name + ".mp3"));
        ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "96", file("in/long.wav"), sources.back()}));
    }
    ConversionSettings settings;
    // Outputs go to the small disk instead of beside their sources.
    settings.mainDecodeInSameFolder = false;
    settings.mainDecodePath = file("small");
    // With 12 MB free and 7 MB per output, the first fits and the second would need 14 MB. So one
    // job and three jobs must both end with one output.
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        const HeadlessBatch& batch = run(sources, jobs, settings);
        // The two items that found no room each show one failure.
        EXPECT_EQ(batch.dialogs.messages.size(), 2u) << messages(batch);
        std::set<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(file("small"))) names.insert(entry.path().filename());
        // Only the first item's output exists, and no partial file is left by the others.
        EXPECT_EQ(names, std::set<std::string>{"one.wav"});
        // The output is removed so the next round of jobs starts with 12 MB free again.
        for (const auto& name : names) stdfs::remove(file("small/" + name));
    }
}

}  // namespace
}  // namespace ulvex::testing
