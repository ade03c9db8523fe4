// A source whose reading fails part-way (EIO from a failing disk, a pulled stick) is reported with
// the system's reason and leaves no output; reads are failed by the preloaded ulvex_failing_read.

#include "codec_fixtures.h"
#include "fake_event_loop.h"
#include "headless_batch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>

namespace ulvex::testing {
namespace {

using fixtures::TempDir;

struct FailRow {
    const char* name;
    const char* source;
    // For example, 0.5 fails reads from the middle of the file on, and 0.0 fails the very first
    // read.
    double failAt;       // share of the source's size after which reads fail
    // WAV rows expect 1009 and MP3 rows 3005.
    const char* number;  // the report's: the audio-file library's or the decoder library's with EIO
};

void PrintTo(const FailRow& row, std::ostream* out) {
    *out << row.name;
}

class ReadErrorTest : public ::testing::TestWithParam<FailRow> {
protected:
    // One 6-second 44100 Hz stereo WAV and a 128 kbit/s MP3 encoded from it by lame, shared by
    // every row of the suite.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempDir>();
        fixtures::makeMusic(folder_->file("music.wav"), 44100, 2, 6.0);
        ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "128", folder_->file("music.wav"), file("music.mp3")}));
    }
    static void TearDownTestSuite() { folder_.reset(); }
    static std::string file(const std::string& name) {
        // Needs folder_, so it works only between SetUpTestSuite and TearDownTestSuite. The
        // canonical path is the one set in the environment and searched for in the report.
        return std::filesystem::canonical(folder_->path()).string() + "/" + name;
    }
    void TearDown() override {
        // Cleared after each row so the next row or test does not inherit the failing path or
        // offset.
        unsetenv("ULVEX_FAIL_READ_PATH");
        unsetenv("ULVEX_FAIL_READ_AT");
    }

    static inline std::unique_ptr<TempDir> folder_;
};

TEST_P(ReadErrorTest, IsReportedWithTheSystemsReasonAndLeavesNoOutput) {
    // Without the preload nothing fails the reads, so the expectations below could not hold.
    if (!getenv("LD_PRELOAD")) GTEST_SKIP() << "runs with ulvex_failing_read preloaded (ctest sets it)";
    const FailRow& row = GetParam();
    const std::string source = file(row.source);
    // The share of the file size, truncated to a whole byte offset.
    const auto failAt = static_cast<int64_t>(static_cast<double>(std::filesystem::file_size(source)) * row.failAt);
    setenv("ULVEX_FAIL_READ_PATH", source.c_str(), 1);
    setenv("ULVEX_FAIL_READ_AT", std::to_string(failAt).c_str(), 1);

    TempDir out;
    ConversionSettings settings;
    settings.mainDecodeInSameFolder = false;
    settings.mainDecodePath = out.path();
    FakeEventLoop events;
    const HeadlessRunResult run =
        runHeadlessBatch({source}, settings, events, std::chrono::milliseconds(3), std::chrono::minutes(1));

    // finished must hold before the report is examined; complete says the batch reached its end
    // despite the failure.
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.complete);
    ASSERT_EQ(run.messages.size(), 1u);
    const std::string& report = run.messages[0];
    // rfind from position 0 matches only a prefix: the report must begin with the expected number.
    EXPECT_EQ(report.rfind("Erro No" + std::string(row.number) + "occured. ", 0), 0u) << report;
    EXPECT_NE(report.find(source), std::string::npos) << report;
    EXPECT_NE(report.find(std::strerror(EIO)), std::string::npos) << report;
    // The output folder was empty before the run, so any file left in it is a partial output.
    EXPECT_TRUE(std::filesystem::is_empty(out.path())) << "a partial output stayed";
}

INSTANTIATE_TEST_SUITE_P(BothDirections, ReadErrorTest,
                         ::testing::Values(FailRow{"WavMidData", "music.wav", 0.5, "1009"},
                                           FailRow{"WavNearTheEnd", "music.wav", 0.99, "1009"},
                                           FailRow{"Mp3MidAudio", "music.mp3", 0.5, "3005"},
                                           FailRow{"Mp3AtTheStart", "music.mp3", 0.0, "3005"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace ulvex::testing
