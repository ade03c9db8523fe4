// The converter's decoder over the real libpellux.so, used as a worker uses it.
#include "codec_steps.h"
#include "decoder_library.h"
#include "program_folder.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <set>

namespace ulvex::fixtures {
namespace {

// Encodes one second at a constant 128 kbit/s with -t, which leaves out LAME's info frame, then
// repeats those bytes `seconds` times into one stream. For example, 120 copies make a two-minute
// file.
std::string longMp3(const TempDir& dir, int seconds) {
    makeMusic(dir.file("second.wav"), 44100, 2, 1.0);
    run({"lame", "--quiet", "-t", "-b", "128", dir.file("second.wav"), dir.file("second.mp3")});
    const std::string second = readBytes(dir.file("second.mp3"));
    std::string all;
    for (int i = 0; i < seconds; ++i) all += second;
    writeBytes(dir.file("long.mp3"), all);
    return dir.file("long.mp3");
}

// The converter's own number for a library that cannot be used, 0 when it can.
int32_t loadError(const std::string& library, std::string& description) {
    // Only construction is tried. `description` is written only when it throws, and each load
    // failure must come from the converter, not the audio-file library.
    try {
        PelluxMp3Decoder decoder(library);
    } catch (const AudioError& error) {
        description = error.what();
        EXPECT_EQ(error.error().source, ErrorSource::converter);
        return error.error().code;
    }
    return 0;
}

TEST(Mp3Decoder, ConvertsThroughTheLibraryInTheProgramFolder) {
    TempDir dir;
    makeMusic(dir.file("s.wav"), 44100, 2, 1.0);
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "192", dir.file("s.wav"), dir.file("s.mp3")}));
    // The tests live outside the program folder and name the library there.
    EXPECT_EQ(PelluxMp3Decoder::defaultLibraryPath(), programFolder() + "/libpellux.so");
    PelluxMp3Decoder decoder(testing::pelluxLibrary);
    EXPECT_EQ(decoder.CloseFile(), kDecoderOk) << "harmless before the first OpenFile";
    decoder.OpenFile(dir.file("out.wav"), 44100, 2);
    // The peak is 0 before anything has been decoded.
    EXPECT_EQ(decoder.GetPeakLevel(), 0);
    // Decode returns before it finishes; completion is polled until GetDone reaches 1.0.
    decoder.Decode(dir.file("s.mp3"), 1.0f);
    ASSERT_TRUE(testing::waitUntil([&] { return decoder.GetDone() >= 1.0f; }));
    EXPECT_EQ(decoder.CloseFile(), kDecoderOk);
    // The WAV must hold exactly the 44100 frames of the one-second source.
    EXPECT_EQ(readWav(dir.file("out.wav")).frames(), 44100u);
}

TEST(Mp3Decoder, FailuresReachTheCallerAsResults) {
    TempDir dir;
    PelluxMp3Decoder decoder(testing::pelluxLibrary);
    decoder.OpenFile(dir.file("out.wav"), 0, 0);
    // A missing source is not thrown from Decode. It comes back as the result of CloseFile, and no
    // output file is left behind.
    decoder.Decode(dir.file("missing.mp3"), 1.0f);
    ASSERT_TRUE(testing::waitUntil([&] { return decoder.GetDone() >= 1.0f; }));
    EXPECT_EQ(decoder.CloseFile(), kDecoderSourceUnreadable);
    EXPECT_FALSE(exists(dir.file("out.wav")));
}

// The library refuses an output it cannot make and then forgets it was asked: the refusal must
// still reach the batch, or the item would count as converted.
TEST(Mp3Decoder, AnOutputTheLibraryRefusesIsReportedAtClose) {
    TempDir dir;
    EXPECT_EQ(decode(longMp3(dir, 1), dir.file("out.wav"), 44100, 99), kDecoderOutputUnwritable);
    EXPECT_FALSE(exists(dir.file("out.wav")));
}

TEST(Mp3Decoder, ScanPeaksBlocksUntilDoneAndACancelFromAnotherThreadEndsIt) {
    TempDir dir;
    const std::string mp3 = longMp3(dir, 120);
    PelluxMp3Decoder decoder(testing::pelluxLibrary);
    decoder.OpenFile(dir.file("out.wav"), 0, 0);
    // ScanPeaks runs over the whole two-minute stream before it returns, and the peak must exceed
    // 8388608 / 4 = 2097152.
    decoder.ScanPeaks(mp3);
    EXPECT_GT(decoder.GetPeakLevel(), 8388608 / 4);

    // Cancelled from another thread while it runs: it returns without a peak.
    decoder.OpenFile(dir.file("out.wav"), 0, 0);
    std::atomic<bool> returned = false;
    // The thread calls Cancel every millisecond until ScanPeaks returns, so a cancel arrives
    // whenever the scan starts. The atomic flag ends the loop once the scan has returned.
    std::thread canceller([&] {
        while (!returned) {
            decoder.Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    decoder.ScanPeaks(mp3);
    returned = true;
    canceller.join();
    EXPECT_EQ(decoder.GetPeakLevel(), 0);
}

TEST(Mp3Decoder, ALibraryThatCannotBeLoadedNamesItsPathAndTheReason) {
    TempDir dir;
    std::string description;
    // A missing file and a file that is not a shared object both give kLibraryNotLoadedError. The
    // text names the path and, for the missing file, the system's reason.
    EXPECT_EQ(loadError(dir.file("libpellux.so"), description), kLibraryNotLoadedError);
    EXPECT_NE(description.find(dir.file("libpellux.so")), std::string::npos) << description;
    EXPECT_NE(description.find("No such file"), std::string::npos) << description;

    writeBytes(dir.file("broken.so"), "not a shared object");
    EXPECT_EQ(loadError(dir.file("broken.so"), description), kLibraryNotLoadedError);
    EXPECT_NE(description.find(dir.file("broken.so")), std::string::npos) << description;
}

TEST(Mp3Decoder, ALibraryWithoutTheEntryPointsIsAnError) {
    std::string description;
    // libm.so.6 loads but lacks the decoder's entry points; the error must name the library and
    // NewDecoder.
    EXPECT_EQ(loadError("libm.so.6", description), kEntryPointMissingError);
    EXPECT_NE(description.find("libm.so.6"), std::string::npos) << description;
    EXPECT_NE(description.find("NewDecoder"), std::string::npos) << description;
}

TEST(Mp3Decoder, EveryResultHasItsOwnSentence) {
    std::set<std::string> texts;
    for (const int32_t result : std::initializer_list<int32_t>{
             kDecoderNoSuchHandle, kDecoderSourceUnreadable, kDecoderNotMpeg, kDecoderOutputUnwritable,
             kDecoderWriteFailed, kDecoderWavTooLong, kDecoderReadFailed, kDecoderReadFailed - EIO, -77})
        texts.insert(decoderErrorText(result));
    // Eight known results plus the unknown -77 must give nine different texts. kDecoderReadFailed
    // - EIO carries a read failure together with its errno.
    EXPECT_EQ(texts.size(), 9u);
    // A read error carries the system's own reason.
    EXPECT_NE(decoderErrorText(kDecoderReadFailed - EIO).find(std::strerror(EIO)), std::string::npos);
    EXPECT_NE(decoderErrorText(-77).find("-77"), std::string::npos);
}

}  // namespace
}  // namespace ulvex::fixtures
