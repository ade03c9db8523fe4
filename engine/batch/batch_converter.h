#pragma once

#include "audio_file.h"
#include "batch_summary.h"
#include "conversion_settings.h"
#include "dialogs.h"
#include "event_loop.h"
#include "file_list.h"
#include "movie_host.h"
#include "mp3_decoder.h"
#include "update_timer.h"
#include "work_ahead.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace ulvex {

// Converts the items of the file list one after the other: MPEG audio to WAV through the decoder,
// WAV to MP3 through the two audio-file objects. Keeps the movie's progress bars and texts up to
// date, honours "cancel" and tells the movie when the list is done. Runs on the UI thread; long
// work lets the event loop run at fixed points, so commands arrive in the middle of it.
//
// With work ahead, the items are converted on worker threads into unnamed files, the item shown and
// those after it at once; the walk through the list stays the same, step for step, and an output is
// named only at its item's turn, complete. Without it (tests of the walk) the driver's own codec
// objects write the outputs in place.
class BatchConverter {
public:
    using DecoderFactory = std::function<std::unique_ptr<Mp3Decoder>()>;

    // The decoder is made on the first MPEG item. The timer's ticks are taken over here.
    BatchConverter(const FileList& list, const ConversionSettings& settings, MovieHost& movie, Dialogs& dialogs,
                   EventLoop& events, UpdateTimer& updateTimer, AudioFile& audioRead, AudioFile& audioWrite,
                   DecoderFactory makeDecoder, std::unique_ptr<WorkAhead> workAhead = nullptr);
    ~BatchConverter();
    BatchConverter(const BatchConverter&) = delete;
    BatchConverter& operator=(const BatchConverter&) = delete;

    // "startconversion": converts the list from its first item. Ignored while a batch is running,
    // so that a second start cannot reopen the objects the first one is writing with; after a cancel
    // it is kept and runs as soon as the cancelled batch has unwound.
    void startConversion();
    // "cancel": the running work stops at its next check; a decode waiting for its next tick ends at
    // once, so that the movie, already back at idle, can start again.
    void cancel();
    // For quitting: drops the work ahead and the output being made (without work ahead: closes it so
    // that it stays a playable file), and ends the batch for good. Nothing of the batch runs afterwards; procedures on
    // the stack return at their next step. Keep the object alive until the command that called this has returned.
    void finishOutput();

    // An item is being converted or decoded.
    bool running() const;
    int32_t currentIndex() const { return currentIndex_; }
    bool cancelRequested() const { return cancelRequested_; }
    const std::string& sourcePath() const { return sourcePath_; }
    const std::string& targetPath() const { return targetPath_; }

private:
    // What follows an item: the next item, or nothing (the batch ended, was cancelled, or waits
    // for the decoder's timer).
    enum class Next { advance, stop };

    void convertCurrentFile();
    // After the outermost procedure of the batch has returned: ends a cancelled decode and tells
    // whether a start made meanwhile is due.
    bool startDueAfterUnwinding();
    void endCancelledDecode();
    // Why the item must not write its existing target, or nothing when it may ask to.
    std::optional<std::string> protectedTarget(const std::string& target) const;
    void rememberWritten(const std::string& target);

    // Work ahead: orders work for the item shown and the next ones, drops work that no longer fits.
    void planAhead();
    std::shared_ptr<work::ItemJob> takeJob(work::ItemKind kind);
    void dropWork();
    // Names the finished output of the item shown; false when it was reported instead.
    bool nameOutput(work::ItemJob& job);
    void endJobItem();
    Next convertWavJob();
    void advanceToNextFile();
    Next convertItem();
    void showProgress(int16_t percent);
    void updateTimer_Timer();
    void tick();
    void endDecodedItem();

    Next convertMp3ToWav(const std::string& source);
    float normalisationGain(Mp3Decoder& mp3);
    Mp3Decoder& decoder();

    Next convertWavToMp3(const std::string& source);
    Next copyWavBlocks();
    Next finishWavItem();
    Next finishWrittenWavItem();
    bool closeWavItem();
    std::optional<AudioError> closeWavObjects();

    void yieldToEvents(int times);
    void tell(const std::string& text);
    bool askOverwrite(const std::string& target);
    void reportError(const ConversionError& error);
    void throwIfEnded() const;

    const FileList& list_;
    const ConversionSettings& settings_;
    MovieHost& movie_;
    Dialogs& dialogs_;
    EventLoop& events_;
    UpdateTimer& updateTimer_;
    AudioFile& audioRead_;
    AudioFile& audioWrite_;
    DecoderFactory makeDecoder_;
    std::unique_ptr<Mp3Decoder> decoder_;

    int32_t currentIndex_ = 0;  // 32 bits: a full list runs one past 32,767
    bool cancelRequested_ = false;
    std::string sourcePath_;
    std::string targetPath_;
    BatchTally tally_;      // of the running batch; the movie hears it just before the end
    bool onStack_ = false;  // a start or a tick is running
    bool ended_ = false;    // finishOutput ran
    bool startPending_ = false;
    bool replaceTarget_ = false;                        // the user said Yes for the item shown
    std::deque<std::shared_ptr<work::ItemJob>> ahead_;  // in list order, from the item shown on
    std::shared_ptr<work::ItemJob> current_;            // the MPEG item being waited for
    std::set<std::string> written_;                     // outputs of this batch, as canonical paths
    // Last: its workers are stopped before anything they call back into goes.
    std::unique_ptr<WorkAhead> workAhead_;
};

}  // namespace ulvex
