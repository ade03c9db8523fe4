#include "pellux_mp3_decoder.h"

#include "audio_file.h"
#include "pellux.h"
#include "pellux_library.h"
#include "program_folder.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace ulvex {

static_assert(kDecoderOk == PELLUX_OK && kDecoderNoSuchHandle == PELLUX_NO_SUCH_HANDLE &&
              kDecoderSourceUnreadable == PELLUX_SOURCE_UNREADABLE && kDecoderNotMpeg == PELLUX_NOT_MPEG &&
              kDecoderOutputUnwritable == PELLUX_OUTPUT_UNWRITABLE && kDecoderWriteFailed == PELLUX_WRITE_FAILED &&
              kDecoderWavTooLong == PELLUX_WAV_TOO_LONG && kDecoderNoSpace == PELLUX_NO_SPACE &&
              kDecoderReadFailed == PELLUX_READ_FAILED(0));

namespace {

// GetDone lets the event loop run this many times before it asks the library.
constexpr int kYieldsPerPoll = 7;
constexpr auto kScanPollInterval = std::chrono::milliseconds(10);

}  // namespace

std::string PelluxMp3Decoder::defaultLibraryPath() {
    return programFolder() + "/libpellux.so";
}

PelluxMp3Decoder::PelluxMp3Decoder(EventLoop& loop, const std::string& libraryPath)
    : loop_(loop), library_(&bindPelluxLibrary(libraryPath)), handle_(library_->NewDecoder()) {
    if (handle_ <= 0)
        throw AudioError(kLibraryNotLoadedError, "The decoder library " + libraryPath + " cannot create a decoder.");
}

PelluxMp3Decoder::~PelluxMp3Decoder() {
    library_->DelDecoder(handle_);
}

void PelluxMp3Decoder::OpenFile(const std::string& path, int32_t freq, int32_t nch) {
    refusal_ = 0;
    keepRefusal(library_->Open(handle_, path.c_str(), freq, nch));
}

int32_t PelluxMp3Decoder::CloseFile() {
    const int32_t closed = library_->Close(handle_);
    const int32_t refused = std::exchange(refusal_, 0);
    return refused < 0 ? refused : closed;
}

void PelluxMp3Decoder::Decode(const std::string& path, float vol) {
    keepRefusal(library_->Decode(handle_, path.c_str(), vol));
}

void PelluxMp3Decoder::ScanPeaks(const std::string& path) {
    // Only locals from here on: events handled meanwhile may even release this object, whose
    // destructor then cancels the scan.
    EventLoop& loop = loop_;
    const auto scan = library_->ScanPeaks;
    const auto cancel = library_->Cancel;
    const int32_t handle = handle_;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([scan, handle, path, finished] {
        scan(handle, path.c_str());
        *finished = true;
    });
    try {
        while (!*finished) {
            loop.yield();
            std::this_thread::sleep_for(kScanPollInterval);
        }
    } catch (...) {
        // Something handled during a yield ended the caller's work: stop the scan, then pass it on.
        cancel(handle);
        worker.join();
        throw;
    }
    worker.join();
}

int32_t PelluxMp3Decoder::GetPeakLevel() {
    return library_->GetPeakLevel(handle_);
}

float PelluxMp3Decoder::GetDone() {
    loop_.yield(kYieldsPerPoll);
    return library_->GetDone(handle_);
}

void PelluxMp3Decoder::Cancel() {
    library_->Cancel(handle_);
}

}  // namespace ulvex
