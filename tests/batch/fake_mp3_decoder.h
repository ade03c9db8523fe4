#pragma once

#include "audio_file.h"
#include "event_loop.h"
#include "mp3_decoder.h"
#include "trace.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace ulvex::testing {

// What the fake decoder answers, and what it was asked; outlives the decoders made from it.
struct FakeDecoderScript {
    std::deque<float> done;                 // GetDone answers in turn; 1.0 once they are used up
    int32_t peak = 0;                       // GetPeakLevel after a ScanPeaks; 0 before, as after OpenFile
    int32_t decodeResult = kDecoderOk;      // what the CloseFile ending a decode returns
    std::optional<AudioError> loadFailure;  // thrown by every making of a decoder
    EventLoop* yieldsInGetDone = nullptr;   // lets that loop run seven times per GetDone, as the real one
    int made = 0;
};

// Stands in for the decoder adapter: answers from the script and writes its calls to the trace.
class FakeMp3Decoder final : public Mp3Decoder {
public:
    FakeMp3Decoder(FakeDecoderScript& script, Trace& trace) : script_(script), trace_(trace) {}

    void OpenFile(const std::string& path, int32_t freq, int32_t nch) override {
        trace_.add("decoder.OpenFile " + path + " " + std::to_string(freq) + " " + std::to_string(nch));
        scanned_ = false;
    }
    int32_t CloseFile() override {
        trace_.add("decoder.CloseFile");
        const bool endsDecode = std::exchange(decoding_, false);
        return endsDecode ? script_.decodeResult : kDecoderOk;
    }
    void Decode(const std::string& path, float vol) override {
        char gain[32];
        std::snprintf(gain, sizeof gain, "%.9g", vol);
        trace_.add("decoder.Decode " + path + " " + gain);
        decoding_ = true;
    }
    void ScanPeaks(const std::string& path) override {
        trace_.add("decoder.ScanPeaks " + path);
        scanned_ = true;
    }
    int32_t GetPeakLevel() override {
        trace_.add("decoder.GetPeakLevel");
        return scanned_ ? script_.peak : 0;
    }
    float GetDone() override {
        if (script_.yieldsInGetDone) script_.yieldsInGetDone->yield(7);
        trace_.add("decoder.GetDone");
        if (script_.done.empty()) return 1.0f;
        const float done = script_.done.front();
        script_.done.pop_front();
        return done;
    }
    void Cancel() override { trace_.add("decoder.Cancel"); }

    // The factory the batch is given.
    static auto factory(FakeDecoderScript& script, Trace& trace) {
        return [&script, &trace]() -> std::unique_ptr<Mp3Decoder> {
            if (script.loadFailure) throw *script.loadFailure;
            ++script.made;
            return std::make_unique<FakeMp3Decoder>(script, trace);
        };
    }

private:
    FakeDecoderScript& script_;
    Trace& trace_;
    bool decoding_ = false;
    bool scanned_ = false;
};

}  // namespace ulvex::testing
