// The library's entry points as callers use them: handles, open/close, progress, peaks, cancel.
#include "codec_fixtures.h"
#include "pellux_session.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace ulvex::fixtures {
namespace {

// A long MP3 in a moment: one second of CBR frames without a tag, repeated.
std::string makeLongMp3(const TempDir& dir, int seconds) {
    makeMusic(dir.file("second.wav"), 44100, 2, 1.0);
    // -t leaves out LAME's info frame, so copies joined end to end form one stream with no tag
    // frame in the middle. An empty path is returned when lame fails.
    if (!run({"lame", "--quiet", "-t", "-b", "128", dir.file("second.wav"), dir.file("second.mp3")})) return {};
    const std::string second = readBytes(dir.file("second.mp3"));
    std::string all;
    // 120 copies make a two-minute file in the time it takes to encode one second.
    for (int i = 0; i < seconds; ++i) all += second;
    writeBytes(dir.file("long.mp3"), all);
    return dir.file("long.mp3");
}

// lame's result is not checked. A failed encode shows up later as a failed Decode or scan.
std::string makeToneMp3(const TempDir& dir, double gainDb) {
    makeTone(dir.file("tone.wav"), 44100, 2, 1.0, 440.0, gainDb);
    run({"lame", "--quiet", "-b", "320", dir.file("tone.wav"), dir.file("tone.mp3")});
    return dir.file("tone.mp3");
}

// The header states the sizes that the file really has.
void expectCompleteWav(const std::string& path) {
    // Fixed offsets 4 and 40 assume the canonical 44-byte header. A WAV whose header was not
    // finished after a stop fails one of the size checks.
    const std::string bytes = readBytes(path);
    ASSERT_GE(bytes.size(), 44u);
    const auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(u32(40), bytes.size() - 44);
}

TEST(Exports, ExactlyTheNineEntryPoints) {
    // ULVEX_PELLUX names the built library. Without it the test cannot list the symbols.
    const char* library = std::getenv("ULVEX_PELLUX");
    ASSERT_NE(library, nullptr);
    // nm -D --defined-only lists the dynamic symbols the library defines, one "address type name"
    // line each.
    const testing::CommandResult symbols = testing::capture({"nm", "-D", "--defined-only", library});
    ASSERT_EQ(symbols.status, 0);
    std::set<std::string> exported;
    std::istringstream lines(symbols.output);
    for (std::string line; std::getline(lines, line);) {
        char type = 0;
        std::array<char, 256> name{};
        // The address is skipped. Lines without both a type and a name are ignored.
        if (std::sscanf(line.c_str(), "%*s %c %255s", &type, name.data()) == 2) exported.insert(name.data());
    }
    // Set equality fails on a missing entry point and on any extra exported symbol alike.
    EXPECT_EQ(exported, (std::set<std::string>{"NewDecoder", "DelDecoder", "Open", "Close", "Decode", "ScanPeaks",
                                               "GetPeakLevel", "GetDone", "Cancel"}));
}

TEST(Handles, UnknownHandlesDoNothing) {
    // 0, -1 and a large number no call has issued. GetDone still reports finished, so a caller
    // polling for the end does not spin forever.
    for (const int32_t h : {0, -1, 999999}) {
        EXPECT_EQ(Open(h, "/tmp/x.wav", 0, 0), PELLUX_NO_SUCH_HANDLE);
        EXPECT_EQ(Close(h), PELLUX_NO_SUCH_HANDLE);
        EXPECT_EQ(Decode(h, "/tmp/x.mp3", 1.0f), PELLUX_NO_SUCH_HANDLE);
        EXPECT_EQ(ScanPeaks(h, "/tmp/x.mp3"), PELLUX_NO_SUCH_HANDLE);
        EXPECT_EQ(GetPeakLevel(h), 0);
        EXPECT_GE(GetDone(h), 1.0f);
        EXPECT_EQ(Cancel(h), PELLUX_NO_SUCH_HANDLE);
        EXPECT_EQ(DelDecoder(h), PELLUX_NO_SUCH_HANDLE);
    }
    // A deleted handle becomes unknown, so a second delete fails. A new handle does not reuse its
    // number.
    const int32_t h = NewDecoder();
    EXPECT_EQ(DelDecoder(h), PELLUX_OK);
    EXPECT_EQ(DelDecoder(h), PELLUX_NO_SUCH_HANDLE);
    EXPECT_NE(NewDecoder(), h) << "a deleted handle is not given out again";
}

TEST(Handles, SeveralDecodeAtOnce) {
    TempDir dir;
    const std::string a = makeToneMp3(dir, -3.0);
    const std::string b = makeLongMp3(dir, 5);
    PelluxSession first;
    PelluxSession second;
    EXPECT_GT(first.handle, 0);
    EXPECT_GT(second.handle, 0);
    EXPECT_NE(first.handle, second.handle);
    ASSERT_EQ(Open(first.handle, dir.file("a.wav").c_str(), 0, 0), PELLUX_OK);
    // The second handle asks for 44.1 kHz stereo and the first for the native format, so both
    // output paths run at the same time.
    ASSERT_EQ(Open(second.handle, dir.file("b.wav").c_str(), 44100, 2), PELLUX_OK);
    ASSERT_EQ(Decode(first.handle, a.c_str(), 1.0f), PELLUX_OK);
    ASSERT_EQ(Decode(second.handle, b.c_str(), 1.0f), PELLUX_OK);
    ASSERT_TRUE(first.waitDone());
    ASSERT_TRUE(second.waitDone());
    EXPECT_EQ(Close(first.handle), PELLUX_OK);
    EXPECT_EQ(Close(second.handle), PELLUX_OK);
    // The tone is 1 s at 44100 Hz, encoded with LAME's tag. It must come back as exactly 44100
    // frames.
    EXPECT_EQ(readWav(dir.file("a.wav")).frames(), 44100u);
    EXPECT_EQ(readWav(dir.file("b.wav")).frames(), mpg123Reference(b, dir.file("reference.wav")).frames());
}

TEST(OpenClose, CloseIsHarmlessWhenNothingIsOpen) {
    PelluxSession session;
    // Close with nothing open succeeds, and does so again when repeated.
    EXPECT_EQ(Close(session.handle), PELLUX_OK);
    EXPECT_EQ(Close(session.handle), PELLUX_OK);
    TempDir dir;
    ASSERT_EQ(Open(session.handle, dir.file("never.wav").c_str(), 0, 0), PELLUX_OK);
    EXPECT_EQ(Close(session.handle), PELLUX_OK);
    // Open alone creates no file. The output appears only once a decode writes it.
    EXPECT_FALSE(exists(dir.file("never.wav")));
}

TEST(OpenClose, DecodeWithoutOpenFailsAtOnce) {
    TempDir dir;
    const std::string mp3 = makeToneMp3(dir, -3.0);
    PelluxSession session;
    // Decode without an output fails at once rather than starting. GetDone then reports finished,
    // so waiters end.
    EXPECT_EQ(Decode(session.handle, mp3.c_str(), 1.0f), PELLUX_OUTPUT_UNWRITABLE);
    EXPECT_GE(GetDone(session.handle), 1.0f);
}

TEST(OpenClose, OutputFormatsTheLibraryCannotWriteAreRefused) {
    PelluxSession session;
    // The cases are a negative rate, three channels, negative channels and a 10 MHz rate. Each is
    // refused at Open.
    for (const auto& [freq, nch] : std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {0, 3}, {0, -2}, {10000000, 2}})
        EXPECT_EQ(Open(session.handle, "/tmp/x.wav", freq, nch), PELLUX_OUTPUT_UNWRITABLE) << freq << "," << nch;
}

// A source that stalls half-way holds the decode (the preloaded ulvex_failing_read holds its reads
// while a file exists): Close, called meanwhile, stops it there and leaves a shorter WAV that plays.
TEST(HeldRead, CloseDuringDecodeLeavesAPlayableShorterWav) {
    // The reads are held and failed only by the preloaded library. Without a preload there is
    // nothing to test.
    if (!std::getenv("LD_PRELOAD")) GTEST_SKIP() << "runs with ulvex_failing_read preloaded (ctest's pellux.held_read)";
    TempDir dir;
    // The same absolute path goes into the environment and into Decode.
    const std::string mp3 = std::filesystem::canonical(makeLongMp3(dir, 120)).string();
    const std::string hold = dir.file("hold");
    // While this file exists, the preloaded reads of the MP3 stop at the byte given below.
    writeBytes(hold, "");
    // The destructor removes the hold file even when an ASSERT returns early, so a held decode
    // cannot outlive the test.
    struct Release {
        const std::string& hold;
        ~Release() { std::remove(hold.c_str()); }
    } const release{hold};  // whatever happens, the decode is not held for ever
    setenv("ULVEX_FAIL_READ_PATH", mp3.c_str(), 1);
    // The hold sits at half the file's bytes.
    setenv("ULVEX_FAIL_READ_AT", std::to_string(std::filesystem::file_size(mp3) / 2).c_str(), 1);
    setenv("ULVEX_HOLD_READ_UNTIL", hold.c_str(), 1);
    PelluxSession session;
    ASSERT_EQ(Open(session.handle, dir.file("out.wav").c_str(), 0, 0), PELLUX_OK);
    ASSERT_EQ(Decode(session.handle, mp3.c_str(), 1.0f), PELLUX_OK);
    // The decode has come as far as the hold, and stays there.
    ASSERT_TRUE(testing::waitUntil([&session] { return GetDone(session.handle) >= 0.45f; }));
    EXPECT_LT(GetDone(session.handle), 1.0f);
    // Close runs on its own thread because it blocks until the decode stops, and the decode is
    // blocked on its read. Close has to be called before the hold is released to show that Close
    // ends a decode in progress.
    std::thread closing([&session] { EXPECT_EQ(Close(session.handle), PELLUX_OK); });
    std::remove(hold.c_str());  // Close waits for the decode, which waits for its read
    closing.join();
    // The variables are cleared so that later tests in this process read normally.
    unsetenv("ULVEX_FAIL_READ_PATH");
    unsetenv("ULVEX_FAIL_READ_AT");
    unsetenv("ULVEX_HOLD_READ_UNTIL");
    expectCompleteWav(dir.file("out.wav"));
    const Pcm partial = readWav(dir.file("out.wav"));
    EXPECT_EQ(partial.rate, 44100);
    EXPECT_GT(partial.frames(), 0u);
    // The output must be shorter than the full 120 s.
    EXPECT_LT(partial.frames(), 120u * 44100u);
}

TEST(OpenClose, CancelStopsAndFinishesTheWav) {
    TempDir dir;
    const std::string mp3 = makeLongMp3(dir, 120);
    PelluxSession session;
    ASSERT_EQ(Open(session.handle, dir.file("out.wav").c_str(), 44100, 2), PELLUX_OK);
    ASSERT_EQ(Decode(session.handle, mp3.c_str(), 1.0f), PELLUX_OK);
    // Cancel returns with the decode already finished, as GetDone shows straight after.
    EXPECT_EQ(Cancel(session.handle), PELLUX_OK);
    EXPECT_GE(GetDone(session.handle), 1.0f);
    EXPECT_EQ(Close(session.handle), PELLUX_OK);
    // A cancel that comes before anything is written may leave no file. A file that does exist
    // must have a finished header.
    if (exists(dir.file("out.wav"))) expectCompleteWav(dir.file("out.wav"));
}

TEST(OpenClose, DeletingADecodingHandleStopsIt) {
    TempDir dir;
    const std::string mp3 = makeLongMp3(dir, 60);
    // A raw handle rather than PelluxSession, whose destructor would delete it a second time.
    const int32_t h = NewDecoder();
    ASSERT_EQ(Open(h, dir.file("out.wav").c_str(), 0, 0), PELLUX_OK);
    ASSERT_EQ(Decode(h, mp3.c_str(), 1.0f), PELLUX_OK);
    EXPECT_EQ(DelDecoder(h), PELLUX_OK);
    if (exists(dir.file("out.wav"))) expectCompleteWav(dir.file("out.wav"));
}

TEST(Progress, RisesFromZeroToOneAndEndsExactlyWithTheOutput) {
    TempDir dir;
    const std::string mp3 = makeLongMp3(dir, 30);
    PelluxSession session;
    ASSERT_EQ(Open(session.handle, dir.file("out.wav").c_str(), 0, 0), PELLUX_OK);
    // Zero after Open and before Decode.
    EXPECT_EQ(GetDone(session.handle), 0.0f);
    ASSERT_EQ(Decode(session.handle, mp3.c_str(), 1.0f), PELLUX_OK);
    float last = 0.0f;
    // Busy polling catches as many readings as possible. Each must be no lower than the one
    // before.
    while (last < 1.0f) {
        const float done = GetDone(session.handle);
        ASSERT_GE(done, last);
        last = done;
    }
    EXPECT_EQ(last, 1.0f);
    // Complete before Close: done means written.
    expectCompleteWav(dir.file("out.wav"));
    EXPECT_EQ(readWav(dir.file("out.wav")).frames(), mpg123Reference(mp3, dir.file("reference.wav")).frames());
    EXPECT_EQ(Close(session.handle), PELLUX_OK);
}

TEST(Peaks, ScanRecordsThePeakOnThe24BitScaleUntilTheNextOpen) {
    TempDir dir;
    // -6.0206 dB is 20·log10(0.5): half of full scale.
    const std::string mp3 = makeToneMp3(dir, -6.0206);  // half of full scale
    PelluxSession session;
    EXPECT_EQ(GetPeakLevel(session.handle), 0);
    EXPECT_EQ(ScanPeaks(session.handle, mp3.c_str()), PELLUX_OK);
    // The peak is on the library's 24-bit full scale, within 3 %.
    EXPECT_NEAR(GetPeakLevel(session.handle), PELLUX_PEAK_FULL_SCALE / 2, PELLUX_PEAK_FULL_SCALE * 0.03);

    ASSERT_EQ(Open(session.handle, dir.file("out.wav").c_str(), 0, 0), PELLUX_OK);
    // Open clears the last scan's peak.
    EXPECT_EQ(GetPeakLevel(session.handle), 0) << "Open forgets the peak";
    // A failed scan leaves the peak at zero.
    EXPECT_EQ(ScanPeaks(session.handle, dir.file("missing.mp3").c_str()), PELLUX_SOURCE_UNREADABLE);
    EXPECT_EQ(GetPeakLevel(session.handle), 0);
}

TEST(Peaks, ScanWritesNothingAndIgnoresTheOpenedOutput) {
    TempDir dir;
    const std::string mp3 = makeToneMp3(dir, -3.0);
    PelluxSession session;
    ASSERT_EQ(Open(session.handle, dir.file("out.wav").c_str(), 0, 0), PELLUX_OK);
    EXPECT_EQ(ScanPeaks(session.handle, mp3.c_str()), PELLUX_OK);
    EXPECT_GT(GetPeakLevel(session.handle), 0);
    // Scanning decodes without writing, even while an output is open.
    EXPECT_FALSE(exists(dir.file("out.wav")));
}

}  // namespace
}  // namespace ulvex::fixtures
