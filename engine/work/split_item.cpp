#include "split_item.h"

#include "lame_writer.h"
#include "mp3_decoder.h"
#include "progress_math.h"
#include "sndfile_reader.h"
#include "split_decoder.h"
#include "split_encoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

namespace ulvex::work {

namespace {

// Workers borrowed for one item, given back when it ends: those idle when it starts, and those that
// fall idle while it runs, for segments no thread has started yet.
class Loan {
public:
    Loan(WorkerLender* lender, int most) : lender_(lender), count_(lender && most > 0 ? lender->borrow(most) : 0) {}
    ~Loan() {
        if (count_ > 0) lender_->giveBack(count_);
    }
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;

    int helpers() const { return count_; }
    // One more worker onto the segments, if one is idle and a segment waits for it.
    void recruit(segments::SplitProgress& split) {
        if (!lender_ || !split.helperWanted() || lender_->borrow(1) != 1) return;
        if (split.addHelper())
            ++count_;
        else
            lender_->giveBack(1);
    }

private:
    WorkerLender* lender_;
    int count_;
};

// An MPEG item this long is split with no worker idle yet: its survey costs a twentieth at most.
constexpr size_t kSegmentsWorthWaitingFor = 20;

// How often the bar moves for a split item; the segments' end and a cancel wake the worker at once.
constexpr auto kFollowInterval = std::chrono::milliseconds(20);

// Runs work on a thread of its own (the segments' first) while the worker shows how far the segments
// have got together, samples of total, on the item's scale from `from` to `to`, passes a cancel on,
// and brings in workers that fall idle.
void follow(ItemProgress& progress, segments::SplitProgress& split, Loan& loan, int64_t total, float from, float to,
            const std::function<void(float)>& show, const std::function<void()>& work) {
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable changed;
    bool over = false;
    bool cancelled = false;
    const auto tell = [&](bool& what) {
        {
            const std::lock_guard lock(mutex);
            what = true;
        }
        changed.notify_all();
    };
    {
        const std::jthread thread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            tell(over);
        });
        progress.setStop([&] { tell(cancelled); });
        try {
            for (;;) {
                {
                    std::unique_lock lock(mutex);
                    changed.wait_for(lock, kFollowInterval, [&] { return over || cancelled; });
                    if (over) break;
                    if (cancelled) {
                        split.cancelled = true;
                        break;
                    }
                }
                loan.recruit(split);
                const double share =
                    total > 0 ? std::clamp(static_cast<double>(split.samplesDone) / total, 0.0, 1.0) : 0.0;
                show(from + static_cast<float>(share) * (to - from));
            }
        } catch (...) {
            split.cancelled = true;  // the segments stop before the thread is joined
            progress.setStop(nullptr);
            throw;
        }
        progress.setStop(nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

std::string folderOf(const std::string& target) {
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

std::optional<std::vector<ConversionError>> encodeSplitItem(
    const std::string& source, const std::string& output, const std::string& target, const ItemSettings& settings,
    ItemProgress& progress, const std::function<void(const WavBlockCopy::Block&)>& onBlock) {
    std::vector<segments::Segment> plan;
    tags::TagMap tags;
    try {
        plan = segments::planEncode(source, settings.mp3, settings.segments);
        SndfileReader reader;
        reader.open(source);
        tags = reader.tags();
    } catch (const AudioError&) {
        return std::nullopt;  // the usual conversion reports it as always
    }
    if (plan.size() < 2) return std::nullopt;
    Loan loan(progress.lender(), static_cast<int>(plan.size()) - 1);
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::vector{
            AudioError(kAudioTargetUnwritable, "Cannot create the MP3 file " + target + ": " + std::strerror(errno))
                .error()};
    segments::SplitProgress split;
    std::vector<ConversionError> failures;
    // The window shows a WAV item's progress by its blocks: one for each percent the segments reach.
    int16_t shown = 0;
    const auto show = [&](float done) {
        progress.setDone(done);
        const int16_t percent = percentFromDone(done);
        if (percent == shown || percent >= 100) return;
        shown = percent;
        if (onBlock) onBlock({percent, false});
    };
    try {
        const segments::SplitEncodeJob job{
            source, settings.mp3, tags, fd, folderOf(target), settings.segments, 1 + loan.helpers()};
        follow(progress, split, loan, plan.back().end, 0.0f, 1.0f, show, [&] { segments::encodeSplit(job, split); });
    } catch (const AudioError& error) {
        failures.push_back(error.error());
    } catch (const std::bad_alloc&) {
        failures.push_back(outOfMemoryError().error());
    }
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    if (progress.cancelled() || split.cancelled) return std::vector<ConversionError>{};
    if (failures.empty() && closeError != 0)
        failures.push_back(mp3WriteFailure(closeError, "the MP3 file " + target).error());
    if (failures.empty() && onBlock) onBlock({100, true});
    return failures;
}

std::optional<std::vector<ConversionError>> decodeSplitItem(const std::string& source, const std::string& output,
                                                            const std::string& target, const ItemSettings& settings,
                                                            ItemProgress& progress) {
    const std::vector<segments::Segment> plan = segments::planDecode(source, settings.segments);
    if (plan.size() < 2) return std::nullopt;
    Loan loan(progress.lender(), static_cast<int>(plan.size()) - 1);
    // Without a worker to share it the whole decode is cheaper: a split one first reads the file's
    // frames and decodes its first segment twice. At the end of a batch, with nothing waiting, a
    // long enough item is split all the same, for the workers that fall idle while it runs.
    const bool helpMayCome =
        plan.size() >= kSegmentsWorthWaitingFor && progress.lender() && progress.lender()->othersMayFallIdle();
    if (loan.helpers() == 0 && !helpMayCome) return std::nullopt;
    const int32_t freq = settings.wavDecodeToCD ? 44100 : 0;
    const int32_t channels = settings.wavDecodeToCD ? 2 : 0;
    const int64_t total = plan.back().end;
    const auto show = [&progress](float done) { progress.setDone(done); };
    segments::SplitProgress split;
    // The scan is the first half of the bar when there is one.
    const float scanShare = settings.wavNormalize ? 0.5f : 0.0f;
    float gain = 1.0f;
    if (settings.wavNormalize) {
        segments::SplitPeakResult peak;
        follow(progress, split, loan, total, 0.0f, scanShare, show, [&, threads = 1 + loan.helpers()] {
            peak = segments::scanPeaksSplit(source, settings.segments, threads, split);
        });
        if (progress.cancelled()) return std::vector<ConversionError>{};
        if (peak.status < 0) return std::vector{decodeFailure(peak.status, source, target)};
        gain = gainForPeak(peak.level, settings.wavNormalizeValue);
        split.samplesDone = 0;
    }
    segments::SplitDecodeResult result;
    // With the workers that joined the scan as well.
    const segments::SplitDecodeJob job{source, output, freq, channels, gain, settings.segments, 1 + loan.helpers()};
    follow(progress, split, loan, total, scanShare, 1.0f, show, [&] { result = segments::decodeSplit(job, split); });
    if (progress.cancelled()) return std::vector<ConversionError>{};
    if (result.status < 0) return std::vector{decodeFailure(result.status, source, target)};
    return std::vector<ConversionError>{};
}

}  // namespace

std::optional<std::vector<ConversionError>> convertSplit(
    ItemKind kind, const std::string& source, const std::string& output, const std::string& target,
    const ItemSettings& settings, ItemProgress& progress,
    const std::function<void(const WavBlockCopy::Block&)>& onBlock) {
    return kind == ItemKind::mpegToWav ? decodeSplitItem(source, output, target, settings, progress)
                                       : encodeSplitItem(source, output, target, settings, progress, onBlock);
}

}  // namespace ulvex::work
