#pragma once

#include "batch_summary.h"
#include "conversion_error.h"
#include "conversion_settings.h"
#include "dialogs.h"
#include "event_loop.h"
#include "file_list.h"
#include "movie_host.h"
#include "update_timer.h"
#include "work_ahead.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ulvex {

// Converts the items of the file list one after the other, MPEG audio to WAV and WAV to MP3. Keeps
// the movie's progress bars and texts up to date, honours "cancel" and tells the movie when the list
// is done. Runs on the UI thread; long work lets the event loop run at fixed points, so commands
// arrive in the middle of it.
//
// The conversions run on the work ahead's workers into unnamed files, the item shown and those after
// it at once. The driver never waits for them: a WAV item's blocks and every item's end arrive as
// ticks of the update timer, and an output is named only at its item's turn, complete.
class BatchConverter {
public:
    // The timer's ticks are taken over here.
    BatchConverter(const FileList& list, const ConversionSettings& settings, MovieHost& movie, Dialogs& dialogs,
                   EventLoop& events, UpdateTimer& updateTimer, std::unique_ptr<WorkAhead> workAhead);
    ~BatchConverter();
    BatchConverter(const BatchConverter&) = delete;
    BatchConverter& operator=(const BatchConverter&) = delete;

    // "startconversion": converts the list from its first item. Ignored while a batch is running,
    // so that a second start cannot reopen an item the first one is at; after a cancel it is kept
    // and runs as soon as the cancelled batch has unwound.
    void startConversion();
    // "cancel": the running work stops at its next check; an item waiting for its work ends at
    // once, so that the movie, already back at idle, can start again.
    void cancel();
    // For quitting: drops all work and the output being made, and ends the batch for good. Nothing
    // of the batch runs afterwards; procedures on the stack return at their next step. Keep the
    // object alive until the command that called this has returned.
    void dropOutputAndEnd();

    // An item is being converted, or its work waited for.
    bool running() const;
    int32_t currentIndex() const { return currentIndex_; }
    bool cancelRequested() const { return cancelRequested_; }
    const std::string& sourcePath() const { return sourcePath_; }
    const std::string& targetPath() const { return targetPath_; }

private:
    // What follows an item: the next item, or nothing (the batch ended, was cancelled, or waits
    // for its work).
    enum class Next { advance, stop };

    void convertCurrentFile();
    // After the outermost procedure of the batch has returned: ends a cancelled item and tells
    // whether a start made meanwhile is due.
    bool startDueAfterUnwinding();
    void endCancelledItem();
    void advanceToNextFile();
    Next convertItem();
    // The checks every item passes before its work is taken; false when the item ended there
    // (told, reported, or kept after "No").
    bool itemMayConvert(const std::string& source, bool wav);
    // Why the item must not write its existing target, or nothing when it may ask to.
    std::optional<std::string> protectedTarget(const std::string& target) const;
    void rememberWritten(const std::string& target);

    // Orders work for the item shown and the next ones, drops work that no longer fits.
    void planAhead();
    std::shared_ptr<work::ItemWork> takeJob(work::ItemKind kind);
    void dropWork();
    Next startItemWork(work::ItemKind kind);
    // Names the finished output of the item shown; false when it was reported instead.
    bool nameOutput(work::ItemWork& job);
    // A one-at-a-time batch would have had the item's room: when its work found none while the
    // later items' work was about, that work is dropped and the item runs again alone, once. True
    // when it does; the item is then followed as before.
    bool retryAlone();
    // The item's second try starts once the dropped work has let go of its files.
    void startAloneOnceDropped();

    void updateTimer_Timer();
    void tick();
    void followMpegItem();
    void followWavItem();
    void endMpegItem();
    void endWavItem();

    void showProgress(int16_t percent);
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

    int32_t currentIndex_ = 0;  // 32 bits: a full list runs one past 32,767
    bool cancelRequested_ = false;
    std::string sourcePath_;
    std::string targetPath_;
    BatchTally tally_;      // of the running batch; the movie hears it just before the end
    bool onStack_ = false;  // a start or a tick is running
    bool ended_ = false;    // dropOutputAndEnd ran
    bool startPending_ = false;
    bool replaceTarget_ = false;                             // the user said Yes for the item shown
    std::deque<std::shared_ptr<work::ItemWork>> ahead_;      // in list order, from the item shown on
    std::shared_ptr<work::ItemWork> current_;                // the item shown, while its work is followed
    size_t blocksShown_ = 0;                                 // of a WAV item
    bool blocksOver_ = false;                                // its last block was shown, or none will come
    bool ranAlone_ = false;                                  // the item shown was tried again alone
    std::shared_ptr<work::ItemWork> retry_;                  // its failed work, until the second try starts
    std::vector<std::shared_ptr<work::ItemWork>> dropping_;  // the later items' work, dropped for it
    std::set<std::string> written_;                          // outputs of this batch, as canonical paths
    // Last: its workers are stopped before anything they call back into goes.
    std::unique_ptr<WorkAhead> workAhead_;
};

}  // namespace ulvex
