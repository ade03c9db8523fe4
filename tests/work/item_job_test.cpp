/*
 * Tests ItemJob and WorkPool. An ItemJob converts one item into a temporary output, and that
 * output takes the target's name only when commit succeeds. The tests compare a job's bytes with
 * those of a direct convertItem, follow its progress blocks, and check its failures as
 * ConversionError values. They also check that cancelled, abandoned or throwing work leaves no
 * file, that lack of room is flagged apart from other failures, that a pool lends a running job
 * only workers that would idle, and that the pool's size comes from ULVEX_JOBS. The sources are
 * made once per suite and shared, and each test writes into its own folder.
 */
#include "item_job.h"
#include "codec_fixtures.h"
#include "folder_names.h"
#include "job_runs.h"
#include "mp3_decoder.h"
#include "scoped_tmpfs.h"
#include "work_pool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace ulvex::work {
namespace {

using fixtures::readBytes;
using fixtures::TempDir;

class ItemJobTest : public ::testing::Test {
protected:
    // Made once for the whole suite: four seconds of music.wav with its music.mp3, and a 60-second
    // long.wav that gives the wavToMp3 jobs of the cancellation test a long source.
    static void SetUpTestSuite() {
        sources = new TempDir;
        ASSERT_TRUE(makeMusicSources(*sources, 4.0));
        fixtures::makeMusic(sources->file("long.wav"), 44100, 2, 60.0);
    }
    static void TearDownTestSuite() { delete sources; }

    // A raw static pointer, so that the folder lives from SetUpTestSuite to TearDownTestSuite,
    // while `out` is a fresh folder for each test.
    static inline TempDir* sources = nullptr;
    TempDir out;
};

// The temporary output is only a way of naming: it gives the bytes a plain file gets.
TEST_F(ItemJobTest, JobWritesTheBytesOfAConversionIntoAPlainFile) {
    ItemSettings normalisedCd;
    normalisedCd.wavDecodeToCD = true;
    normalisedCd.wavNormalize = true;
    normalisedCd.wavNormalizeValue = 80;
    ItemSettings voice;
    voice.mp3.frequency = 22050;
    voice.mp3.bitrate = 64;
    voice.mp3.channels = 1;
    const ItemRow rows[] = {
        {"WavToMp3", ItemKind::wavToMp3, "music.wav", {}},
        {"WavToMp3Voice", ItemKind::wavToMp3, "music.wav", voice},
        {"MpegToWav", ItemKind::mpegToWav, "music.mp3", {}},
        {"MpegToWavNormalisedCd", ItemKind::mpegToWav, "music.mp3", normalisedCd},
    };
    for (const ItemRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string plain = out.file(std::string(row.name) + ".plain");
        const std::string target = out.file(std::string(row.name) + ".out");
        ItemProgress progress;
        // The direct conversion writes the reference bytes, and an empty result means no failure.
        ASSERT_TRUE(convertItem(row.kind, sources->file(row.source), plain, plain, row.settings, progress).empty());
        const auto job = runJob(row.kind, sources->file(row.source), target, row.settings);
        ASSERT_TRUE(job->finished());
        EXPECT_TRUE(job->failures().empty());
        EXPECT_EQ(job->done(), 1.0f);
        // Before commit the job's output exists only as a temporary file, so the target's name is
        // still free.
        EXPECT_FALSE(fixtures::exists(target));
        // With false, commit does not replace an existing file; the target is absent here, so the
        // result is done.
        EXPECT_EQ(job->commit(false), TemporaryOutput::Commit::done);
        const std::string bytes = readBytes(target);
        EXPECT_GT(bytes.size(), 1000u);
        EXPECT_EQ(bytes, readBytes(plain));
    }
}

TEST_F(ItemJobTest, WavBlocksAreSeenInOrderUpToTheWholeSource) {
    const auto job = runJob(ItemKind::wavToMp3, sources->file("music.wav"), out.file("music.mp3"));
    std::vector<int> percents;
    // The init-statement loop stops at the first index with no block. The expected list is k/8 for
    // k = 1..8, with each half percent landing on the even neighbour: 12.5 gives 12, 37.5 gives
    // 38.
    for (size_t i = 0; const auto block = job->waitForBlock(i); ++i) percents.push_back(block->percent);
    EXPECT_EQ(percents, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
}

struct FailureRow {
    const char* name;
    ItemKind kind;
    const char* source;  // in the sources folder; "" for a file that is not there
    const char* target;  // relative to the output folder
    // The decoder code that decodeFailure turns into the expected ConversionError.
    DecoderResult result;
};

// Reported with the number and text the batch gives, naming the target and never the temporary
// file; no file is left, not even a hidden one.
TEST_F(ItemJobTest, FailureIsReportedAndLeavesNothing) {
    // Five thousand 'x' bytes carry an .mp3 name but are not MPEG, which gives both the NotMpeg
    // row and the fake-WAV case below.
    fixtures::writeBytes(out.file("text.mp3"), std::string(5000, 'x'));
    const FailureRow rows[] = {
        {"MissingMpegSource", ItemKind::mpegToWav, "", "a.wav", kDecoderSourceUnreadable},
        {"NotMpeg", ItemKind::mpegToWav, "text.mp3", "b.wav", kDecoderNotMpeg},
        {"MissingOutputFolder", ItemKind::mpegToWav, "music.mp3", "missing/c.wav", kDecoderOutputUnwritable},
    };
    // The NotMpeg row names its source in the shared sources folder. The file is overwritten
    // there, so a second run finds it too.
    std::filesystem::copy_file(out.file("text.mp3"), sources->file("text.mp3"),
                               std::filesystem::copy_options::overwrite_existing);
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty source names gone.mp3 in the output folder, a file no step writes.
        const std::string source = *row.source ? sources->file(row.source) : out.file("gone.mp3");
        const auto job = runJob(row.kind, source, out.file(row.target));
        ASSERT_EQ(job->failures().size(), 1u);
        // The expected failure is built from the target's path, so a failure that named the
        // temporary file would not match.
        EXPECT_EQ(job->failures()[0], decodeFailure(row.result, source, out.file(row.target)));
        // A failed job has no output, so commit throws.
        EXPECT_THROW(job->commit(false), std::system_error);
    }
    // A WAV that is not one: the audio-file library's own report.
    const auto job = runJob(ItemKind::wavToMp3, out.file("text.mp3"), out.file("d.mp3"));
    EXPECT_EQ(job->failures().size(), 1u);
    // The MP3 writer, too, names the file the user will see.
    const auto unwritable = runJob(ItemKind::wavToMp3, sources->file("music.wav"), out.file("missing/e.mp3"));
    ASSERT_EQ(unwritable->failures().size(), 1u);
    // rfind with position 0 works as a starts-with test. The system's text after ": " is left
    // open.
    EXPECT_EQ(unwritable->failures()[0].description.rfind(
                  "Cannot create the MP3 file " + out.file("missing/e.mp3") + ": ", 0),
              0u)
        << unwritable->failures()[0].description;
    // namesIn lists hidden names as well, so a temporary file left by any of these failures would
    // show up here.
    EXPECT_EQ(namesIn(out.path()), std::set<std::string>{"text.mp3"});
}

// Cancelled work and a pool ended with work in flight leave no output and no temporary file.
TEST_F(ItemJobTest, CancelledAndAbandonedWorkLeavesNothing) {
    // The jobs are kept outside the pool's scope so that they can be checked after the pool is
    // destroyed.
    std::vector<std::shared_ptr<ItemJob>> jobs;
    {
        // Three workers take six jobs, so some jobs still wait in the queue when the pool ends.
        WorkPool pool(3);
        EXPECT_EQ(pool.workers(), 3);
        for (int i = 0; i < 6; ++i) {
            // Even indexes convert the 60-second long.wav to MP3, and odd ones convert music.mp3
            // to WAV.
            const ItemKind kind = i % 2 ? ItemKind::mpegToWav : ItemKind::wavToMp3;
            const std::string source = sources->file(i % 2 ? "music.mp3" : "long.wav");
            jobs.push_back(
                std::make_shared<ItemJob>(kind, source, out.file("item" + std::to_string(i)), ItemSettings{}));
            pool.submit(jobs.back());
        }
        // waitForBlock(0) returns only once the first block is seen, so job 0 is known to be
        // running when it is cancelled.
        ASSERT_TRUE(jobs[0]->waitForBlock(0));  // the first is under way
        jobs[0]->cancel();
        jobs[0]->wait();
    }
    for (const auto& job : jobs) {
        // Neither a cancel nor the end of the pool counts as a failure; each job is simply
        // finished.
        EXPECT_TRUE(job->finished());
        EXPECT_TRUE(job->failures().empty());
    }
    EXPECT_THROW(jobs[0]->commit(false), std::system_error);
    // The folder is checked only after the jobs are released, and it must then hold no output and
    // no temporary file.
    jobs.clear();
    EXPECT_TRUE(namesIn(out.path()).empty());
}

struct ThrowRow {
    const char* name;
    // The conversion given to each job calls this instead of converting.
    std::function<void()> fault;
    ConversionError expected;
};

// Whatever a conversion throws is its item's failure: the worker lives on and takes the next job.
TEST_F(ItemJobTest, AnythingAJobThrowsIsItsFailureAndThePoolGoesOn) {
    // The expected texts follow one form: "The conversion of <source> failed: <what()>". bad_alloc
    // instead gives kOutOfMemoryError with "Out of memory", and a thrown non-exception ends at
    // "failed." with no detail.
    const ThrowRow rows[] = {
        {"LogicError",
         [] { throw std::logic_error("a broken rule"); },
         {ErrorSource::converter, kInternalError, "The conversion of in.wav failed: a broken rule"}},
        {"NoThreadLeft",
         [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
         {ErrorSource::converter, kInternalError,
          "The conversion of in.wav failed: " +
              std::make_error_code(std::errc::resource_unavailable_try_again).message()}},
        {"OutOfMemory", [] { throw std::bad_alloc(); }, {ErrorSource::converter, kOutOfMemoryError, "Out of memory"}},
        {"NotAnException",
         [] { throw 42; },
         {ErrorSource::converter, kInternalError, "The conversion of in.wav failed."}},
    };
    // One worker runs every job in turn on the same thread, so the real conversion at the end
    // succeeds only if that worker lived through each throw.
    WorkPool pool(1);
    std::vector<std::shared_ptr<ItemJob>> jobs;
    for (const ThrowRow& row : rows)
        jobs.push_back(std::make_shared<ItemJob>(ItemKind::wavToMp3, "in.wav", out.file(row.name), ItemSettings{},
                                                 [&row](auto&&...) -> std::vector<ConversionError> {
                                                     row.fault();
                                                     return {};
                                                 }));
    jobs.push_back(std::make_shared<ItemJob>(ItemKind::wavToMp3, sources->file("music.wav"), out.file("after.mp3"),
                                             ItemSettings{}));
    for (const auto& job : jobs) pool.submit(job);
    for (const auto& job : jobs) job->wait();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(jobs[i]->failures(), std::vector<ConversionError>{rows[i].expected});
        // None of these failures counts as a lack of room.
        EXPECT_FALSE(jobs[i]->lackedSpace());
        EXPECT_THROW(jobs[i]->commit(false), std::system_error);
    }
    EXPECT_TRUE(jobs.back()->failures().empty());
    EXPECT_EQ(jobs.back()->commit(false), TemporaryOutput::Commit::done);
    // Only the one successful job's file remains; the throwing jobs leave nothing.
    EXPECT_EQ(namesIn(out.path()), std::set<std::string>{"after.mp3"});
}

// Lack of room is told apart from other write failures, from every writer.
TEST_F(ItemJobTest, AFullDiskIsToldApart) {
    // A 64 KiB tmpfs gives a folder that fills up. The test is skipped where it cannot be mounted.
    const testing::ScopedTmpfs small(out.file("small"), "64k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    for (const auto& [kind, source] : {std::pair{ItemKind::wavToMp3, "long.wav"}, {ItemKind::mpegToWav, "music.mp3"}}) {
        SCOPED_TRACE(source);
        const auto job = runJob(kind, sources->file(source), small.file("out"));
        EXPECT_FALSE(job->failures().empty());
        EXPECT_TRUE(job->lackedSpace());
    }
    // A missing source also fails, but it is not flagged as lack of room.
    const auto other = runJob(ItemKind::mpegToWav, out.file("gone.mp3"), out.file("x.wav"));
    EXPECT_FALSE(other->lackedSpace());
}

// What a running job's conversion may have of the pool: a worker only when it would idle otherwise,
// and never one that a waiting job would take.
TEST(WorkPoolTest, LendsOnlyWorkersThatWouldIdle) {
    struct Seen {
        bool othersMayFallIdle = false;
        // Stays -1 unless the conversion got as far as calling borrow.
        int borrowed = -1;
    };
    // A job whose conversion asks its lender for every worker once `go` says so, and gives them back.
    const auto looking = [](Seen& seen, const std::function<void()>& go) {
        // The conversion never writes, so the target under /nonexistent is never touched.
        return std::make_shared<ItemJob>(
            ItemKind::wavToMp3, "in.wav", "/nonexistent/out.mp3", ItemSettings{},
            [&seen, go](ItemKind, const std::string&, const std::string&, const std::string&, const ItemSettings&,
                        ItemProgress& progress, const auto&) -> std::vector<ConversionError> {
                go();
                seen.othersMayFallIdle = progress.lender()->othersMayFallIdle();
                // It asks for four but gets at most the number of workers the pool would leave
                // idle. The workers are given back straight after.
                seen.borrowed = progress.lender()->borrow(4);
                progress.lender()->giveBack(seen.borrowed);
                return {};
            });
    };
    const auto now = [] {};
    // With one worker there is no other worker to lend, so the job sees false and 0. With three
    // workers both idle ones are lent, so it sees true and 2.
    for (const auto& [workers, othersMayFallIdle, borrowed] : {std::tuple{1, false, 0}, std::tuple{3, true, 2}}) {
        SCOPED_TRACE(workers);
        Seen seen;
        WorkPool pool(workers);
        const auto job = looking(seen, now);
        pool.submit(job);
        job->wait();
        EXPECT_EQ(seen.othersMayFallIdle, othersMayFallIdle);
        EXPECT_EQ(seen.borrowed, borrowed);
    }

    // Two workers: one held, one running the job that looks while a third job waits in the queue.
    std::mutex mutex;
    std::condition_variable changed;
    bool queued = false;
    bool looked = false;
    // until blocks until its flag is true, and set raises the flag under the same mutex before
    // notifying, so a wake-up cannot be missed.
    const auto until = [&](const bool& flag) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return flag; });
    };
    const auto set = [&](bool& flag) {
        {
            const std::lock_guard lock(mutex);
            flag = true;
        }
        changed.notify_all();
    };
    WorkPool pool(2);
    Seen held;
    Seen behindQueue;
    Seen waiting;
    // The holding job keeps one worker busy until the other job has looked. That job looks only
    // once queuedJob is in the queue.
    const auto holding = looking(held, [&] { until(looked); });
    const auto job = looking(behindQueue, [&] { until(queued); });
    const auto queuedJob = looking(waiting, now);
    pool.submit(holding);
    pool.submit(job);
    while (!holding->started() || !job->started()) std::this_thread::yield();
    pool.submit(queuedJob);
    set(queued);
    job->wait();
    set(looked);
    holding->wait();
    queuedJob->wait();
    // A job waiting in the queue will take the next free worker, so the looking job is told that
    // none may fall idle and borrows nothing.
    EXPECT_FALSE(behindQueue.othersMayFallIdle);
    EXPECT_EQ(behindQueue.borrowed, 0);
}

TEST(WorkPoolTest, WorkersComeFromUlvexJobsOrTheCores) {
    // hardware_concurrency may report 0, so the count is at least 1.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // "0", a word and a number with trailing text are all refused, and each falls back to the core
    // count.
    const std::pair<const char*, int> rows[] = {{"3", 3}, {"1", 1}, {"0", cores}, {"many", cores}, {"4x", cores}};
    for (const auto& [text, workers] : rows) {
        ::setenv("ULVEX_JOBS", text, 1);
        EXPECT_EQ(WorkPool::workersFromEnvironment(), workers) << text;
    }
    ::unsetenv("ULVEX_JOBS");
    // With the variable unset, the core count is used as well.
    EXPECT_EQ(WorkPool::workersFromEnvironment(), cores);
}

}  // namespace
}  // namespace ulvex::work
