#pragma once

#include <cstdint>
#include <string>

namespace ulvex {

// The converter's view of the MPEG decoder: one instance serves every item of a batch.
class Mp3Decoder {
public:
    virtual ~Mp3Decoder() = default;
    virtual void OpenFile(const std::string& path, int32_t freq, int32_t nch) = 0;
    virtual void CloseFile() = 0;
    virtual void Decode(const std::string& path, float vol) = 0;
    virtual void ScanPeaks(const std::string& path) = 0;
    virtual int32_t GetPeakLevel() = 0;
    // 1.0 or more once the output is complete; lets the event loop run first.
    virtual float GetDone() = 0;
    virtual void Cancel() = 0;
};

}  // namespace ulvex
