#pragma once

#include <cstdint>

namespace ulvex {

// The numbers that the audio-file library's AudioError carries; the description says the detail.
enum AudioErrorNumber : int32_t {
    kAudioSourceUnreadable = 1,   // libsndfile cannot open or read the WAV
    kAudioSourceUnsupported = 2,  // the WAV announces a format that cannot be converted
    kAudioTargetUnwritable = 3,   // the MP3 cannot be created
    kAudioWriteFailed = 4,        // writing the MP3 failed (disk full, ...)
    kAudioBadInput = 5,           // samples or input format the encoder cannot take
    kAudioBadFormatValue = 6,     // an MP3 format setting that does not exist
    kAudioEncoderFailed = 7,      // LAME refused its settings
    kAudioNotOpen = 8,            // reading or writing with no file open
    kAudioReadFailed = 9,         // reading the WAV failed part-way (read error, file cut short)
};

}  // namespace ulvex
