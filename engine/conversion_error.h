#pragma once

#include <cstdint>
#include <string>

namespace ulvex {

// Where a failure comes from. Each source numbers its failures its own way; the number the user is
// shown (shownNumber) keeps the sources apart, so that one number never means two things.
enum class ErrorSource : uint8_t {
    converter,  // the converter's own checks and the loader: ConverterErrorNumber
    audioFile,  // the WAV reader and the MP3 writer: AudioErrorNumber
    decoder,    // the decoder library: its negative DecoderResult
};

// The converter's own failures, numbered as the Basic runtime numbers them; shown as they are.
enum ConverterErrorNumber : int32_t {
    kNoErrorNumber = 0,             // a WAV the reader opened with a negative status gives no reason
    kOverflowError = 6,             // a WAV's channel count or block size out of range
    kOutOfMemoryError = 7,          // an allocation failed
    kDivisionByZeroError = 11,      // a WAV with no channels
    kInternalError = 51,            // a job met a failure nobody expected
    kLibraryNotLoadedError = 48,    // the decoder library cannot be loaded or make a decoder
    kDeviceIoError = 57,            // the output's data could not be brought to disk
    kFileAlreadyExistsError = 58,   // the output would replace a file the batch still needs or made
    kDiskFullError = 61,            // the disk (or the user's quota) had no room for the output's data
    kFileAccessError = 75,          // the complete output could not be given its name
    kEntryPointMissingError = 453,  // the decoder library lacks an entry point
};

// The audio-file library's failures; shown from 1001.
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
    kAudioNoSpace = 10,           // writing the MP3 failed: no room on the disk or in the quota
};

// A failure on its way to the user: where it comes from, that source's code and a description.
struct ConversionError {
    ErrorSource source = ErrorSource::converter;
    int32_t code = 0;
    std::string description;
    bool operator==(const ConversionError&) const = default;
};

// The number the user is shown: 0-999 the converter's own, 1001-1999 the audio-file library, 2001
// and up the decoder library (2000 minus its result: 3000 + errno when reading the source failed).
constexpr int32_t shownNumber(ErrorSource source, int32_t code) {
    switch (source) {
        case ErrorSource::audioFile:
            return 1000 + code;
        case ErrorSource::decoder:
            return 2000 - code;
        case ErrorSource::converter:
            break;
    }
    return code;
}

inline int32_t shownNumber(const ConversionError& error) {
    return shownNumber(error.source, error.code);
}

}  // namespace ulvex
