#include "codec_fixtures.h"
#include "folder_names.h"
#include "item_job.h"
#include "job_runs.h"
#include "scoped_tmpfs.h"
#include "work_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace ulvex::work {
namespace {

using fixtures::readBytes;
using fixtures::TempDir;

// Lends up to `idle` workers and keeps count, as the pool does; with `idleLater`, that many more fall
// idle after the first call, as when other items end while a long one runs.
class CountingLender final : public WorkerLender {
public:
    explicit CountingLender(int idle, int idleLater = 0) : idle_(idle), idleLater_(idleLater) {}
    int borrow(int most) override {
        const std::lock_guard lock(mutex_);
        ++calls_;
        if (calls_ == 2) idle_ += idleLater_;
        const int count = std::min(most, idle_);
        idle_ -= count;
        lent_ += count;
        mostLent_ = std::max(mostLent_, lent_);
        return count;
    }
    void giveBack(int count) override {
        const std::lock_guard lock(mutex_);
        idle_ += count;
        lent_ -= count;
    }
    bool othersMayFallIdle() override { return idleLater_ > 0; }
    int lent() const {
        const std::lock_guard lock(mutex_);
        return lent_;
    }
    int mostLent() const {
        const std::lock_guard lock(mutex_);
        return mostLent_;
    }

private:
    mutable std::mutex mutex_;
    int idle_;
    int idleLater_;
    int calls_ = 0;
    int lent_ = 0;
    int mostLent_ = 0;
};

// One-second segments, so that a few seconds of audio make a long item.
ItemSettings shortSegments(ItemSettings settings = {}) {
    settings.segments.seconds = 1.0;
    return settings;
}

class SplitItemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sources = new TempDir;
        ASSERT_TRUE(makeMusicSources(*sources, 6.3));
    }
    static void TearDownTestSuite() { delete sources; }

    // The output of one job run by a pool of `workers`, named as target.
    static std::string poolBytes(int workers, ItemKind kind, const std::string& source, const std::string& target,
                                 const ItemSettings& settings) {
        WorkPool pool(workers);
        const auto job = std::make_shared<ItemJob>(kind, source, target, settings);
        pool.submit(job);
        job->wait();
        EXPECT_TRUE(job->failures().empty());
        EXPECT_EQ(job->commit(false), TemporaryOutput::Commit::done);
        return readBytes(target);
    }

    static inline TempDir* sources = nullptr;
    TempDir out;
};

// Where a long item is cut follows from its source alone: one thread, borrowed workers and a pool
// give the same bytes; a split decode gives the bytes of the whole one.
TEST_F(SplitItemTest, BytesDoNotDependOnTheWorkers) {
    ItemSettings cdNormalised;
    cdNormalised.wavDecodeToCD = true;
    cdNormalised.wavNormalize = true;
    cdNormalised.wavNormalizeValue = 80;
    ItemSettings normalised;
    normalised.wavNormalize = true;
    ItemSettings vbr;
    vbr.mp3.preset = 2;
    ItemSettings cbr;
    cbr.mp3.bitrate = 128;
    const ItemRow rows[] = {
        {"WavToMp3Cbr", ItemKind::wavToMp3, "music.wav", shortSegments(cbr)},
        {"WavToMp3VbrPreset", ItemKind::wavToMp3, "music.wav", shortSegments(vbr)},
        {"MpegToWav", ItemKind::mpegToWav, "music.mp3", shortSegments()},
        {"MpegToWavCdNormalised", ItemKind::mpegToWav, "music.mp3", shortSegments(cdNormalised)},
        {"MpegToWavNormalised", ItemKind::mpegToWav, "music.mp3", shortSegments(normalised)},
    };
    for (const ItemRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name(row.name);
        CountingLender none(0);
        const auto alone = runJob(row.kind, sources->file(row.source), out.file(name + ".alone"), row.settings, &none);
        ASSERT_TRUE(alone->failures().empty());
        ASSERT_EQ(alone->commit(false), TemporaryOutput::Commit::done);
        CountingLender three(3);
        const auto helped =
            runJob(row.kind, sources->file(row.source), out.file(name + ".helped"), row.settings, &three);
        ASSERT_TRUE(helped->failures().empty());
        ASSERT_EQ(helped->commit(false), TemporaryOutput::Commit::done);
        EXPECT_EQ(three.mostLent(), 3);
        EXPECT_EQ(three.lent(), 0);  // all given back
        const std::string bytes = readBytes(out.file(name + ".alone"));
        EXPECT_GT(bytes.size(), 10000u);
        EXPECT_EQ(readBytes(out.file(name + ".helped")), bytes);
        EXPECT_EQ(poolBytes(2, row.kind, sources->file(row.source), out.file(name + ".pool"), row.settings), bytes);
        if (row.kind == ItemKind::mpegToWav) {
            ItemSettings whole = row.settings;
            whole.segments = {};
            EXPECT_EQ(poolBytes(1, row.kind, sources->file(row.source), out.file(name + ".whole"), whole), bytes);
        }
    }
}

// A short item takes no worker from the others.
// A worker that falls idle while a long item runs joins its segments not yet started, and the
// bytes stay the same; an MPEG item long enough is split for it even with no worker idle at first.
TEST_F(SplitItemTest, WorkersThatFallIdleJoinARunningItem) {
    // Enough segments that most still wait when the item first looks for help.
    fixtures::makeMusic(out.file("long.wav"), 44100, 2, 90.5);
    ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "128", out.file("long.wav"), out.file("long.mp3")}));
    for (const auto& [kind, source, target] : {std::tuple{ItemKind::wavToMp3, "long.wav", "out.mp3"},
                                               std::tuple{ItemKind::mpegToWav, "long.mp3", "out.wav"}}) {
        SCOPED_TRACE(source);
        const std::string alone = out.file(std::string("alone-") + target);
        const std::string helped = out.file(std::string("helped-") + target);
        CountingLender none(0);
        const auto aloneJob = runJob(kind, out.file(source), alone, shortSegments(), &none);
        ASSERT_TRUE(aloneJob->failures().empty());
        ASSERT_EQ(aloneJob->commit(false), TemporaryOutput::Commit::done);
        CountingLender later(0, 1);
        const auto helpedJob = runJob(kind, out.file(source), helped, shortSegments(), &later);
        ASSERT_TRUE(helpedJob->failures().empty());
        ASSERT_EQ(helpedJob->commit(false), TemporaryOutput::Commit::done);
        EXPECT_EQ(later.mostLent(), 1);
        EXPECT_EQ(later.lent(), 0);  // given back
        EXPECT_EQ(readBytes(helped), readBytes(alone));
    }
}

TEST_F(SplitItemTest, ShortItemsAreNotSplit) {
    for (const auto& [kind, source] :
         {std::pair{ItemKind::wavToMp3, "music.wav"}, {ItemKind::mpegToWav, "music.mp3"}}) {
        SCOPED_TRACE(source);
        CountingLender lender(3);
        const auto job = runJob(kind, sources->file(source), out.file("short"), {}, &lender);
        EXPECT_TRUE(job->failures().empty());
        EXPECT_EQ(lender.lent(), 0);
        EXPECT_EQ(job->block(0).has_value(), kind == ItemKind::wavToMp3);
    }
}

// The window follows a WAV item by its blocks: a split item's come often, in order, up to the last.
TEST_F(SplitItemTest, SplitWavItemShowsItsProgressInBlocks) {
    CountingLender lender(1);
    const auto job =
        runJob(ItemKind::wavToMp3, sources->file("music.wav"), out.file("music.mp3"), shortSegments(), &lender);
    std::vector<int> percents;
    bool last = false;
    for (size_t i = 0; const auto block = job->block(i); ++i) {
        EXPECT_FALSE(last);
        percents.push_back(block->percent);
        last = block->last;
    }
    EXPECT_TRUE(last);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
}

// Cancelled mid-way, or ended with the pool, a split item leaves nothing and gives its workers back.
TEST_F(SplitItemTest, CancelledSplitItemLeavesNothing) {
    fixtures::makeMusic(out.file("long.wav"), 44100, 2, 40.0);
    TempDir results;
    const auto start = [&](WorkPool& pool, const char* name) {
        auto job =
            std::make_shared<ItemJob>(ItemKind::wavToMp3, out.file("long.wav"), results.file(name), shortSegments());
        pool.submit(job);
        while (job->done() < 0.2f && !job->finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return job;
    };
    std::shared_ptr<ItemJob> cancelled;
    std::shared_ptr<ItemJob> abandoned;
    {
        WorkPool pool(2);
        cancelled = start(pool, "cancelled");
        ASSERT_FALSE(cancelled->finished());
        cancelled->cancel();
        cancelled->wait();
        // The workers came back: the next item is taken and split, then the pool ends under it.
        abandoned = start(pool, "abandoned");
    }
    for (const auto& job : {cancelled, abandoned}) {
        EXPECT_TRUE(job->finished());
        EXPECT_TRUE(job->failures().empty());
        EXPECT_THROW(job->commit(false), std::system_error);
    }
    EXPECT_TRUE(namesIn(results.path()).empty());
}

// Lack of room in a split item's output or its segments' scratch files is reported once, as lack of room.
TEST_F(SplitItemTest, AFullDiskIsToldApartForSplitItems) {
    const testing::ScopedTmpfs small(out.file("small"), "96k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    for (const auto& [kind, source] :
         {std::pair{ItemKind::wavToMp3, "music.wav"}, {ItemKind::mpegToWav, "music.mp3"}}) {
        SCOPED_TRACE(source);
        CountingLender lender(1);
        const auto job = runJob(kind, sources->file(source), small.file("out"), shortSegments(), &lender);
        EXPECT_EQ(lender.mostLent(), 1);
        EXPECT_EQ(job->failures().size(), 1u);
        EXPECT_TRUE(job->lackedSpace());
        EXPECT_TRUE(namesIn(out.file("small")).empty());
    }
}

}  // namespace
}  // namespace ulvex::work
