// The number in a failed item's report tells where the failure came from.
#include "batch_messages.h"
#include "mp3_decoder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

namespace ulvex::testing {
namespace {

// Each source gets its own band of shown numbers. Converter codes are shown as they are,
// audio-file codes from 1000 and decoder codes from 2000, with read failures in a band of their
// own.
TEST(ErrorReport, EachSourceHasNumbersOfItsOwn) {
    struct Row {
        ErrorSource source;
        int32_t code;
        const char* report;
    };
    // Code 6 from each source (Overflow, a bad MP3 setting, a WAV grown too long), and the ends of
    // each range.
    const Row rows[] = {
        {ErrorSource::converter, kOverflowError, "Erro No6occured. Error Description x"},
        {ErrorSource::audioFile, kAudioBadFormatValue, "Erro No1006occured. Error Description x"},
        {ErrorSource::decoder, kDecoderWavTooLong, "Erro No2006occured. Error Description x"},
        {ErrorSource::converter, kNoErrorNumber, "Erro No0occured. Error Description x"},
        {ErrorSource::converter, kEntryPointMissingError, "Erro No453occured. Error Description x"},
        {ErrorSource::audioFile, kAudioNoSpace, "Erro No1010occured. Error Description x"},
        {ErrorSource::decoder, kDecoderNoSuchHandle, "Erro No2001occured. Error Description x"},
        {ErrorSource::decoder, kDecoderNoSpace, "Erro No2007occured. Error Description x"},
        {ErrorSource::decoder, kDecoderReadFailed - EIO, "Erro No3005occured. Error Description x"},
        {ErrorSource::decoder, kDecoderReadFailedLast, "Erro No7095occured. Error Description x"},
    };
    // The report puts the shown number and the given text into one fixed sentence, so only the
    // number differs between rows.
    for (const Row& row : rows) EXPECT_EQ(errorReport({row.source, row.code, "x"}), row.report);
}

// Shown numbers are collected across all sources, and a second failure landing on a taken number
// is reported.
TEST(ErrorReport, NoTwoFailuresShareANumber) {
    std::map<int32_t, ConversionError> seen;
    const auto add = [&seen](ErrorSource source, int32_t code) {
        const ConversionError error{source, code, ""};
        // emplace leaves the map unchanged and returns false when the number is already there.
        const auto [at, added] = seen.emplace(shownNumber(error), error);
        EXPECT_TRUE(added) << shownNumber(error) << " is shown for two failures";
    };
    // Converter codes are listed one by one because they do not form a run; 453 stands far from
    // the rest.
    for (const int32_t code :
         {kNoErrorNumber, kOverflowError, kOutOfMemoryError, kDivisionByZeroError, kInternalError, kDeviceIoError,
          kLibraryNotLoadedError, kFileAlreadyExistsError, kDiskFullError, kFileAccessError, kEntryPointMissingError})
        add(ErrorSource::converter, code);
    // Audio-file codes are a run upward from the unreadable source to no space.
    for (int32_t code = kAudioSourceUnreadable; code <= kAudioNoSpace; ++code) add(ErrorSource::audioFile, code);
    // Decoder codes run downward from no such handle to no space, so the loop counts down.
    // Meanwhile their shown numbers rise from 2001 to 2007.
    for (int32_t code = kDecoderNoSuchHandle; code >= kDecoderNoSpace; --code) add(ErrorSource::decoder, code);
    // The read-failure band also runs downward, one code per system error number, ending at its
    // last code.
    for (int32_t code = kDecoderReadFailed; code >= kDecoderReadFailedLast; --code) add(ErrorSource::decoder, code);
}

}  // namespace
}  // namespace ulvex::testing
