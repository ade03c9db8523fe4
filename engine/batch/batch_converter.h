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

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ulvex {

// Converts the items of the file list one after the other: MPEG audio to WAV through the decoder,
// WAV to MP3 through the two audio-file objects. Keeps the movie's progress bars and texts up to
// date, honours "cancel" and tells the movie when the list is done. Runs on the UI thread; long
// work lets the event loop run at fixed points, so commands arrive in the middle of it.
class BatchConverter {
public:
    using DecoderFactory = std::function<std::unique_ptr<Mp3Decoder>()>;

    // The decoder is made on the first MPEG item. The timer's ticks are taken over here.
    BatchConverter(const FileList& list, const ConversionSettings& settings, MovieHost& movie, Dialogs& dialogs,
                   EventLoop& events, UpdateTimer& updateTimer, AudioFile& audioRead, AudioFile& audioWrite,
                   DecoderFactory makeDecoder);
    ~BatchConverter();
    BatchConverter(const BatchConverter&) = delete;
    BatchConverter& operator=(const BatchConverter&) = delete;

    // "startconversion": converts the list from its first item. Ignored while a batch is running,
    // so that a second start cannot reopen the objects the first one is writing with.
    void startConversion();
    // "cancel": the running work stops at its next check.
    void cancel() { cancelRequested_ = true; }
    // For quitting: closes the output being written so that it stays a complete, playable file, and
    // ends the batch for good. Nothing of the batch runs afterwards; procedures on the stack return
    // at their next step. Keep the object alive until the command that called this has returned.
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
    void advanceToNextFile();
    Next convertItem();
    void showProgress(int16_t percent);
    void updateTimer_Timer();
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
    void reportError(int32_t number, const std::string& description);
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
};

}  // namespace ulvex
