#include "batch_fixture.h"
#include "conversion_steps.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

namespace ulvex::testing {
namespace {

using Lines = std::vector<std::string>;

// Work ahead that does its work at once, on the driver's thread: WAV items through the same block
// copy on fake audio-file objects of its own, MPEG items done as soon as they start.
class InstantWorkAhead final : public WorkAhead {
public:
    int itemsAhead() const override { return 2; }
    work::ItemSettings snapshot(const ConversionSettings& settings) const override {
        work::ItemSettings snapshot;
        snapshot.wavDecodeToCD = settings.wavDecodeToCD;
        return snapshot;
    }
    std::shared_ptr<work::ItemJob> start(work::ItemKind kind, const std::string& source, const std::string& target,
                                         const work::ItemSettings& settings, bool,
                                         std::function<void()> finished) override {
        auto job = std::make_shared<work::ItemJob>(
            kind, source, target, settings,
            [this](work::ItemKind itemKind, const std::string& from, const std::string& output,
                   const work::ItemSettings&, work::ItemProgress&,
                   const std::function<void(const work::WavBlockCopy::Block&)>& onBlock) {
                std::vector<ConversionError> failures;
                if (itemKind == work::ItemKind::mpegToWav) return failures;
                work::WavBlockCopy copy(read, write, from, output);
                while (const auto block = copy.next()) {
                    onBlock(*block);
                    if (block->last) break;
                }
                return failures;
            });
        job->setOnFinished(std::move(finished));
        job->run();
        ++started;
        return job;
    }

    FakeEventLoop events;
    Trace trace{events};
    FakeAudioFile read{"read", trace};
    FakeAudioFile write{"write", trace};
    int started = 0;
};

struct WalkRow {
    const char* name;
    int cancelAt;  // the yield that brings a cancel; 0 for none
    friend void PrintTo(const WalkRow& row, std::ostream* os) { *os << row.name; }
};

class WorkAheadWalkTest : public BatchTest, public ::testing::WithParamInterface<WalkRow> {
protected:
    // The trace without the codec objects' own lines: what the movie and the user see, and the yields.
    static Lines withoutCodecCalls(Lines lines) {
        Lines kept;
        for (const std::string& line : lines) {
            if (line.starts_with("read.") || line.starts_with("write.") || line.starts_with("decoder.")) continue;
            // Yields that only codec calls stood between count as one run.
            if (line.starts_with("yield ") && !kept.empty() && kept.back().starts_with("yield ")) {
                kept.back() = "yield " + std::to_string(std::stoi(kept.back().substr(6)) + std::stoi(line.substr(6)));
                continue;
            }
            kept.push_back(line);
        }
        return kept;
    }
    Lines walk(BatchConverter& driver, FakeEventLoop& loop, Trace& lines, FakeUpdateTimer& ticks) {
        if (GetParam().cancelAt) loop.at(GetParam().cancelAt, [&driver] { driver.cancel(); });
        driver.startConversion();
        EXPECT_TRUE(ticks.runUntilStopped(100));
        return withoutCodecCalls(lines.take());
    }
};

// With work done ahead the driver still walks the list step for step and yield for yield.
TEST_P(WorkAheadWalkTest, WalksTheListAsWithoutIt) {
    item("a.mp3");
    item("b.wav");
    item("c.mp3", false);
    item("d.wav");
    item("e.mp3");
    createFile(pathOf("d.mp3"));
    createFile(pathOf("e.wav"));
    audioRead.sampleCount = 44100;
    audioRead.delivered = 88200;
    dialogsFake.answers = {MessageAnswer::No, MessageAnswer::Yes};
    const Lines without = walk(batch, events, trace, timerFake);

    auto ahead = std::make_unique<InstantWorkAhead>();
    InstantWorkAhead& work = *ahead;
    work.read.sampleCount = 44100;
    work.read.delivered = 88200;
    std::filesystem::remove(pathOf("e.wav"));
    createFile(pathOf("e.wav"));
    FakeBatchParts parts;
    parts.dialogsFake.answers = {MessageAnswer::No, MessageAnswer::Yes};
    BatchConverter driver{list,
                          settings,
                          parts.movie,
                          parts.dialogs,
                          parts.events,
                          parts.timer,
                          parts.audioRead,
                          parts.audioWrite,
                          FakeMp3Decoder::factory(parts.decoderScript, parts.trace),
                          std::move(ahead)};
    EXPECT_EQ(walk(driver, parts.events, parts.trace, parts.timerFake), without);
    // The driver's own codec objects were never used.
    EXPECT_EQ(parts.audioWrite.written, 0);
    EXPECT_GT(work.started, 0);
    // "No" kept the old file; no temporary file is left anywhere.
    std::ifstream kept(pathOf("d.mp3"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "x");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// a.mp3 takes 14 yields to its timer, its one tick 6 + 5 + 6; b.wav then 6 + 3 before its first
// block and 6 for its progress. A cancel in the tick is seen when b starts.
INSTANTIATE_TEST_SUITE_P(Rows, WorkAheadWalkTest,
                         ::testing::Values(WalkRow{"ToTheEnd", 0}, WalkRow{"CancelWhileDecoding", 14 + 8},
                                           WalkRow{"CancelInAWavBlock", 40 + 2}),
                         RowName());

}  // namespace
}  // namespace ulvex::testing
