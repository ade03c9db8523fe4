/*
 * Turns a decoder library result into a sentence for the user and builds the ConversionError for a
 * failed decode. The error names either the WAV target or the MPEG source, whichever the result
 * concerns.
 */
#include "mp3_decoder.h"

#include <cstring>

namespace ulvex {

std::string decoderErrorText(int32_t result) {
    switch (result) {
        case kDecoderOk:
            return "The file was decoded";
        case kDecoderNoSuchHandle:
            return "The decoder was not ready";
        case kDecoderSourceUnreadable:
            return "The source file is missing or cannot be read";
        case kDecoderNotMpeg:
            return "The source file holds no MPEG audio";
        case kDecoderOutputUnwritable:
            return "The WAV file cannot be created";
        case kDecoderWriteFailed:
            return "Writing the WAV file failed (is the disk full?)";
        case kDecoderNoSpace:
            return "Writing the WAV file failed: the disk is full";
        case kDecoderWavTooLong:
            return "The audio is longer than the source announced and outgrew the 4 GiB of a WAV file";
        default:
            // Results from -1000 down to -5095 carry an errno. For example, -1005 gives number 5,
            // passed to strerror. -1000 itself gives 0, and the system is then said to give no
            // reason.
            if (result <= kDecoderReadFailed && result >= kDecoderReadFailedLast) {
                const int number = kDecoderReadFailed - result;
                return std::string("Reading the source file failed (") +
                       (number > 0 ? std::strerror(number) : "the system gave no reason") + ")";
            }
            // Any other value, such as -8 or a positive result, only has its code shown.
            return "The decoder failed with code " + std::to_string(result);
    }
}

ConversionError decodeFailure(int32_t result, const std::string& source, const std::string& target) {
    // Only these three results concern the WAV being written; every other result names the source.
    const bool aboutTarget =
        result == kDecoderOutputUnwritable || result == kDecoderWriteFailed || result == kDecoderNoSpace;
    // The raw negative result is kept as the code; shownNumber later turns, for example, -5 into
    // 2005.
    return {ErrorSource::decoder, result, decoderErrorText(result) + ": " + (aboutTarget ? target : source)};
}

}  // namespace ulvex
