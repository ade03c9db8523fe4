#pragma once

#include "conversion_error.h"

#include <cstdint>
#include <string>

namespace ulvex {

// Results of the decoder library; anything negative is a failure.
enum DecoderResult : int32_t {
    kDecoderOk = 0,
    kDecoderNoSuchHandle = -1,
    kDecoderSourceUnreadable = -2,  // missing or unreadable source
    kDecoderNotMpeg = -3,           // no MPEG audio in the source
    kDecoderOutputUnwritable = -4,  // the WAV cannot be created
    kDecoderWriteFailed = -5,       // writing the WAV failed (disk full, ...)
    kDecoderWavTooLong = -6,        // the audio outgrew a WAV made without room for 64-bit sizes
    kDecoderNoSpace = -7,           // writing the WAV failed: no room on the disk or in the quota
    // Reading the source failed part-way: kDecoderReadFailed - errno (down to kDecoderReadFailedLast).
    kDecoderReadFailed = -1000,
    kDecoderReadFailedLast = -1000 - 4095,
};

// A sentence for the user, for a DecoderResult.
std::string decoderErrorText(int32_t result);
// The failure of a decode that ended with result: the sentence followed by the file it concerns,
// the WAV target for a WAV that cannot be created or written, the MPEG source otherwise.
ConversionError decodeFailure(int32_t result, const std::string& source, const std::string& target);

// The converter's view of the MPEG decoder: one instance serves every item of a batch.
// Every operation may throw AudioError when the decoder library cannot be loaded (its path and the
// loader's reason in the description).
class Mp3Decoder {
public:
    virtual ~Mp3Decoder() = default;
    virtual void OpenFile(const std::string& path, int32_t freq, int32_t nch) = 0;
    // Ends the current output, leaving a complete WAV. Returns how the decode that wrote it ended:
    // kDecoderOk, or a negative DecoderResult. Harmless when nothing is open.
    virtual int32_t CloseFile() = 0;
    virtual void Decode(const std::string& path, float vol) = 0;
    // Returns when the scan is over, or cancelled.
    virtual void ScanPeaks(const std::string& path) = 0;
    virtual int32_t GetPeakLevel() = 0;
    // 1.0 or more once the output is complete.
    virtual float GetDone() = 0;
    // Stops a decode or a scan; from any thread.
    virtual void Cancel() = 0;
};

}  // namespace ulvex
