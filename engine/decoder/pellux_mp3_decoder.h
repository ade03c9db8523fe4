#pragma once

#include "mp3_decoder.h"

#include <cstdint>
#include <string>

namespace ulvex {

// The converter's decoder: one instance of the decoder library libpellux.so, bound by name with
// dlopen/dlsym when the object is created. Used by a worker: ScanPeaks blocks the calling thread,
// and Cancel may come from any other.
class PelluxMp3Decoder final : public Mp3Decoder {
public:
    // Binds the library and creates a decoder instance; throws AudioError naming the library's
    // path and the loader's reason when it cannot.
    explicit PelluxMp3Decoder(const std::string& libraryPath = defaultLibraryPath());
    ~PelluxMp3Decoder() override;
    PelluxMp3Decoder(const PelluxMp3Decoder&) = delete;
    PelluxMp3Decoder& operator=(const PelluxMp3Decoder&) = delete;

    void OpenFile(const std::string& path, int32_t freq, int32_t nch) override;
    int32_t CloseFile() override;
    void Decode(const std::string& path, float vol) override;
    void ScanPeaks(const std::string& path) override;
    int32_t GetPeakLevel() override;
    float GetDone() override;
    void Cancel() override;

    // libpellux.so in the program folder.
    static std::string defaultLibraryPath();

    struct EntryPoints;

private:
    // The first refusal of Open or Decode since the last OpenFile: the library forgets an Open it
    // refused, so its Close alone would report success.
    void keepRefusal(int32_t result) {
        if (refusal_ == 0 && result < 0) refusal_ = result;
    }

    const EntryPoints* library_;
    int32_t handle_;
    int32_t refusal_ = 0;
};

}  // namespace ulvex
