// What the decoder library writes, against mpg123 -w and against the sources it came from.
#include "codec_fixtures.h"
#include "pellux_session.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace ulvex::fixtures {
namespace {

// Every 16-bit sample within 1 LSB of the reference, and the same length and format.
void expectSameAudio(const Pcm& reference, const Pcm& ours) {
    // Stops here unless the reference has a positive rate, so two failed reads whose fields are
    // all empty cannot pass the checks below by matching each other.
    ASSERT_GT(reference.rate, 0);
    EXPECT_EQ(ours.rate, reference.rate);
    EXPECT_EQ(ours.channels, reference.channels);
    // ASSERT rather than EXPECT: the loop below indexes both vectors up to the size of ours, so a
    // shorter reference would be read past its end.
    ASSERT_EQ(ours.samples.size(), reference.samples.size());
    // Only the largest difference and its index are kept, so a failure prints one message naming
    // the worst sample rather than one per differing sample.
    size_t worst = 0;
    int worstDifference = 0;
    for (size_t i = 0; i < ours.samples.size(); ++i) {
        // The subtraction happens in int. Even for 16-bit samples, the widest gap (32767 against
        // -32768, which is 65535) fits without wrapping.
        const int difference = std::abs(ours.samples[i] - reference.samples[i]);
        // Strict > keeps the first index of the worst difference. Differences 0, 2, 3, 3 report 3
        // at sample 2.
        if (difference > worstDifference) {
            worstDifference = difference;
            worst = i;
        }
    }
    // One LSB of slack allows for rounding that differs from mpg123's. Any larger gap fails.
    EXPECT_LE(worstDifference, 1) << "at sample " << worst;
}

// One test case per row. The name becomes the test suffix through RowName and is what PrintTo
// shows.
struct MpegRow {
    const char* name;
    // Makes the MPEG file from a folder's scratch names; false when a tool failed.
    std::function<bool(const TempDir&, const std::string& mpeg)> make;
};

// Writes 2 s of generated music at the row's rate and channel count, then encodes it. The row's
// options go between --quiet and the input/output pair that lame expects last. The result is run's
// success.
bool lameFrom(const TempDir& dir, const std::string& mpeg, int rate, int channels, std::vector<std::string> options) {
    const std::string wav = dir.file("source.wav");
    makeMusic(wav, rate, channels, 2.0);
    std::vector<std::string> argv{"lame", "--quiet"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {wav, mpeg});
    return run(argv);
}

// -nostdin keeps ffmpeg from reading the terminal, and -y lets it overwrite. -f mp2 forces a raw
// MP2 stream whatever the output's extension is; the test names it .mpg.
bool ffmpegMp2From(const TempDir& dir, const std::string& mpeg, int rate, int channels) {
    const std::string wav = dir.file("source.wav");
    makeMusic(wav, rate, channels, 2.0);
    return run(
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-c:a", "mp2", "-b:a", "128k", "-f", "mp2", mpeg});
}

// The lambda captures by value, so each row's function still owns its rate, channels and options
// when the test calls it long after this returns.
std::function<bool(const TempDir&, const std::string&)> lame(int rate, int channels, std::vector<std::string> options) {
    return [=](const TempDir& dir, const std::string& mpeg) { return lameFrom(dir, mpeg, rate, channels, options); };
}

std::function<bool(const TempDir&, const std::string&)> mp2(int rate, int channels) {
    return [=](const TempDir& dir, const std::string& mpeg) { return ffmpegMp2From(dir, mpeg, rate, channels); };
}

// Covers the version and layer pairs the rows get from no encoder. 25 stands for MPEG 2.5, as the
// row names show. The folder is ignored and success is always reported.
std::function<bool(const TempDir&, const std::string&)> synthetic(int version, int layer) {
    return [=](const TempDir&, const std::string& mpeg) {
        writeSyntheticMpeg(mpeg, version, layer, 40);
        return true;
    };
}

// gtest finds this by argument-dependent lookup and prints the row's name instead of the bytes of
// its std::function.
void PrintTo(const MpegRow& row, std::ostream* out) {
    *out << row.name;
}

class DecodeMatchesMpg123 : public ::testing::TestWithParam<MpegRow> {};

TEST_P(DecodeMatchesMpg123, SampleForSample) {
    TempDir dir;
    const std::string mpeg = dir.file("source.mpg");
    // False means an external tool failed. ASSERT stops before a missing file reaches mpg123.
    ASSERT_TRUE(GetParam().make(dir, mpeg));
    // The mpg123 -w decode is the reference for both the sample values and the length.
    const Pcm reference = mpg123Reference(mpeg, dir.file("reference.wav"));
    // A near-silent reference would let almost any output pass within 1 LSB. A peak above 1000
    // shows there is a signal to compare.
    ASSERT_GT(*std::max_element(reference.samples.begin(), reference.samples.end()), 1000) << "no signal to compare";

    PelluxSession session;
    const std::string ours = dir.file("ours.wav");
    // convert uses native rate and channels and unity gain by default. It returns Close's result,
    // or its own refused or hung marker.
    ASSERT_EQ(session.convert(mpeg, ours), PELLUX_OK);
    expectSameAudio(reference, readWav(ours));
}

// The rows cover MPEG 1, 2 and 2.5 at layers 3, 2 and 1. LAME makes layer 3, ffmpeg makes layer 2,
// and the synthetic writer makes the rest. Layer 3 also gets VBR, free format and mono.
INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeMatchesMpg123,
    ::testing::Values(MpegRow{"mpeg1_layer3_cbr_stereo", lame(44100, 2, {"-b", "320"})},
                      MpegRow{"mpeg1_layer3_vbr_mono", lame(48000, 1, {"-V", "2"})},
                      MpegRow{"mpeg1_layer3_32k", lame(32000, 2, {"-b", "128"})},
                      MpegRow{"mpeg1_layer3_free_format", lame(44100, 2, {"--freeformat", "-b", "400"})},
                      MpegRow{"mpeg2_layer3_22k", lame(22050, 2, {"-V", "4"})},
                      MpegRow{"mpeg2_layer3_16k_mono", lame(16000, 1, {"-b", "64"})},
                      MpegRow{"mpeg25_layer3_11k", lame(11025, 2, {"-b", "32"})},
                      MpegRow{"mpeg25_layer3_8k_mono", lame(8000, 1, {"-b", "24"})},
                      MpegRow{"mpeg1_layer2_stereo", mp2(44100, 2)}, MpegRow{"mpeg2_layer2_24k", mp2(24000, 1)},
                      MpegRow{"mpeg25_layer2", synthetic(25, 2)}, MpegRow{"mpeg1_layer1", synthetic(1, 1)},
                      MpegRow{"mpeg2_layer1", synthetic(2, 1)}, MpegRow{"mpeg25_layer1", synthetic(25, 1)}),
    ulvex::testing::RowName());

// WAV -> MP3 (LAME, which records its delay and padding) -> WAV keeps the exact sample count.
class GaplessRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(GaplessRoundTrip, KeepsTheSampleCount) {
    TempDir dir;
    const std::string source = dir.file("source.wav");
    // 1.2345 s is not a whole number of 1152-sample frames. At 44100 Hz it is 54441 frames, about
    // 47.26 frames of 1152, so the decoder must trim LAME's padding to match.
    makeMusic(source, GetParam(), 2, 1.2345);
    // No -t, so LAME writes the tag that records the delay and padding.
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "320", source, dir.file("x.mp3")}));
    PelluxSession session;
    ASSERT_EQ(session.convert(dir.file("x.mp3"), dir.file("back.wav")), PELLUX_OK);
    EXPECT_EQ(readWav(dir.file("back.wav")).frames(), readWav(source).frames());
}

INSTANTIATE_TEST_SUITE_P(Rates, GaplessRoundTrip, ::testing::Values(44100, 48000));

TEST(Decode, CdFormatFromMonoKeepsDurationAndAddsNoImages) {
    TempDir dir;
    // A 5 kHz tone at 22.05 kHz: a poor rate converter leaves its image at 22050 - 5000 Hz.
    makeTone(dir.file("tone.wav"), 22050, 1, 2.0, 5000.0, -6.0);
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "64", dir.file("tone.wav"), dir.file("tone.mp3")}));
    // mpg123's decode at the native 22050 Hz mono sets the length that the 44.1 kHz output must
    // double.
    const Pcm native = mpg123Reference(dir.file("tone.mp3"), dir.file("native.wav"));

    PelluxSession session;
    ASSERT_EQ(session.convert(dir.file("tone.mp3"), dir.file("cd.wav"), 44100, 2), PELLUX_OK);
    const Pcm cd = readWav(dir.file("cd.wav"));
    EXPECT_EQ(cd.rate, 44100);
    ASSERT_EQ(cd.channels, 2);
    // Doubling the rate doubles the frame count. Two frames of slack allow for the resampler's
    // ends.
    EXPECT_NEAR(double(cd.frames()), native.frames() * 2.0, 2.0);
    // Mono becomes stereo by copying each sample into both interleaved slots, 2i and 2i+1.
    for (size_t i = 0; i < cd.frames(); ++i) ASSERT_EQ(cd.samples[2 * i], cd.samples[2 * i + 1]) << "frame " << i;
    const double wanted = toneLevel(cd, 0, 5000.0);
    EXPECT_GT(wanted, 0.4);
    // 17050 Hz is the image, 22050 - 5000. An amplitude ratio of 1e-3 is 20·log10(1e-3) = -60 dB.
    EXPECT_LT(toneLevel(cd, 0, 17050.0), wanted * 1e-3);  // below -60 dB
}

TEST(Decode, StereoToMonoAndRateChangeOnRequest) {
    TempDir dir;
    makeMusic(dir.file("s.wav"), 44100, 2, 1.0);
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "192", dir.file("s.wav"), dir.file("s.mp3")}));
    PelluxSession session;
    ASSERT_EQ(session.convert(dir.file("s.mp3"), dir.file("m.wav"), 48000, 1), PELLUX_OK);
    const Pcm mono = readWav(dir.file("m.wav"));
    EXPECT_EQ(mono.rate, 48000);
    EXPECT_EQ(mono.channels, 1);
    EXPECT_NEAR(double(mono.frames()), 48000.0, 2.0);
}

TEST(Decode, GainScalesAndClipsWithoutWrapping) {
    TempDir dir;
    makeMusic(dir.file("s.wav"), 44100, 2, 1.0);
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "320", dir.file("s.wav"), dir.file("s.mp3")}));
    PelluxSession session;
    // The unity decode is the baseline that each gain is compared against sample by sample.
    ASSERT_EQ(session.convert(dir.file("s.mp3"), dir.file("unity.wav")), PELLUX_OK);
    const Pcm unity = readWav(dir.file("unity.wav"));
    // 4 must clip, 0.5 halves, and 0 must give silence.
    for (const float vol : {4.0f, 0.5f, 0.0f}) {
        ASSERT_EQ(session.convert(dir.file("s.mp3"), dir.file("gain.wav"), 0, 0, vol), PELLUX_OK);
        const Pcm gained = readWav(dir.file("gain.wav"));
        ASSERT_EQ(gained.samples.size(), unity.samples.size());
        size_t clipped = 0;
        for (size_t i = 0; i < unity.samples.size(); ++i) {
            // The expected value is clamped to the 16-bit range. A unity sample of 10000 at gain 4
            // gives 40000, which is expected as 32767.
            const double expected = std::clamp(unity.samples[i] * double(vol), -32768.0, 32767.0);
            // The unity samples are already rounded, so scaling can move them by up to about vol
            // LSB. The slack of vol + 1 is 5 at gain 4 and 1 at gain 0. A wrapped sample would
            // have the wrong sign and fail here.
            ASSERT_NEAR(gained.samples[i], expected, vol + 1.0) << "vol " << vol << " sample " << i;
            // Counts samples at either rail. -32768 counts too, because its absolute value is
            // above 32767.
            clipped += std::abs(gained.samples[i]) >= 32767;
        }
        // Only gains above unity must reach the rails. Music that never clipped at 4× would mean
        // the gain was not applied.
        if (vol > 1.0f) {
            EXPECT_GT(clipped, 0u);
        }
    }
}

TEST(Decode, OutputHasTheCanonicalHeader) {
    TempDir dir;
    makeTone(dir.file("t.wav"), 48000, 2, 0.5, 440.0);
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "128", dir.file("t.wav"), dir.file("t.mp3")}));
    PelluxSession session;
    // An existing output is replaced.
    writeBytes(dir.file("out.wav"), std::string(100000, 'x'));
    ASSERT_EQ(session.convert(dir.file("t.mp3"), dir.file("out.wav")), PELLUX_OK);
    const std::string bytes = readBytes(dir.file("out.wav"));
    ASSERT_GT(bytes.size(), 44u);
    // Reads little-endian. The uint8_t cast stops char sign extension from smearing bits into the
    // upper bytes.
    const auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size excludes the 8 bytes of the "RIFF" id and the size field itself.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // A fmt chunk of 16 bytes is plain PCM with no extension.
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u32(20), 1u | 2u << 16);   // PCM, two channels
    EXPECT_EQ(u32(24), 48000u);          // rate
    // Byte rate is the rate times the block align: 48000 × 4.
    EXPECT_EQ(u32(28), 48000u * 4);      // bytes per second
    // Block align is 4 bytes: two channels of 2-byte samples.
    EXPECT_EQ(u32(32), 4u | 16u << 16);  // block align, bits
    EXPECT_EQ(bytes.substr(36, 4), "data");
    // The data size is everything after the 44-byte header, so no other chunk may follow or come
    // between.
    EXPECT_EQ(u32(40), bytes.size() - 44);
}

}  // namespace
}  // namespace ulvex::fixtures
