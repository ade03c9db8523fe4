// A WAV output past 4 GiB: a 6.4-hour 48 kHz recording decoded in full into an RF64 file. Made
// from a generated source in a scratch folder; skipped where the disk lacks the room.

#include "codec_fixtures.h"
#include "pellux_session.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

namespace ulvex::fixtures {
namespace {

constexpr int kRepeats = 2300;  // of a 10 s piece: 6.4 hours, 4.4 GB of stereo WAV
constexpr uintmax_t kRoomNeeded = uintmax_t{6} << 30;

TEST(LongOutput, SixHoursAt48kHzBecomeAnRf64File) {
    TempDir dir;
    const uintmax_t room = std::filesystem::space(dir.path()).available;
    if (room < kRoomNeeded)
        GTEST_SKIP() << "needs 6 GiB free in " << dir.path() << " for a 4.4 GB WAV; " << (room >> 20) << " MiB free";

    // Silence in CBR frames without a LAME tag, so that the pieces join into one stream.
    ASSERT_TRUE(run({"sox", "-n", "-r", "48000", "-c", "1", "-b", "16", dir.file("piece.wav"), "trim", "0", "10"}));
    ASSERT_TRUE(run({"lame", "--quiet", "-t", "-m", "m", "-b", "32", "--resample", "48", dir.file("piece.wav"),
                     dir.file("piece.mp3")}));
    const std::string piece = readBytes(dir.file("piece.mp3"));
    const size_t pieceFrames = mpg123Reference(dir.file("piece.mp3"), dir.file("scratch.wav")).frames();
    {
        std::ofstream out(dir.file("long.mp3"), std::ios::binary);
        for (int i = 0; i < kRepeats; ++i) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }

    // Stereo from the mono source: the most bytes for the least decoding.
    PelluxSession session;
    const std::string wav = dir.file("long.wav");
    ASSERT_EQ(Open(session.handle, wav.c_str(), 0, 2), PELLUX_OK);
    ASSERT_EQ(Decode(session.handle, dir.file("long.mp3").c_str(), 1.0f), PELLUX_OK);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (GetDone(session.handle) < 1.0f && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(GetDone(session.handle), 1.0f) << "the decode did not end within 10 minutes";
    ASSERT_EQ(Close(session.handle), PELLUX_OK);

    std::ifstream in(wav, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "RF64");
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 48000);
    const auto expected = static_cast<sf_count_t>(pieceFrames) * kRepeats;
    EXPECT_NEAR(static_cast<double>(info.frames), static_cast<double>(expected), 1152.0 * kRepeats);
    EXPECT_GT(static_cast<uintmax_t>(info.frames) * 4, uintmax_t{1} << 32);
}

}  // namespace
}  // namespace ulvex::fixtures
