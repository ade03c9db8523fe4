// The audio-file library: WAV reading through libsndfile, MP3 writing through LAME.
#include "codec_steps.h"
#include "conversion_error.h"
#include "lame_mp3_format.h"
#include "mpeg_header.h"
#include "sndfile_lame_audio_file.h"
#include "table_rows.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <functional>
#include <numbers>

#include <unistd.h>

namespace ulvex::fixtures {
namespace {

// Runs call and gives the audio-file library's number of the AudioError it throws, or 0 when it
// throws none.
int32_t errorNumber(const std::function<void()>& call, std::string* description = nullptr) {
    // Only AudioError is caught; any other exception leaves errorNumber and fails the test that
    // called it.
    try {
        call();
    } catch (const AudioError& error) {
        if (description) *description = error.what();
        // An EXPECT, not an ASSERT, so an error from another source is reported and its code is
        // still returned for the caller's check.
        EXPECT_EQ(error.error().source, ErrorSource::audioFile) << error.what();
        return error.error().code;
    }
    return 0;
}

// A float WAV whose samples are amplitude * sine, beyond full scale when amplitude > 1.
void writeFloatSine(const std::string& path, int rate, int channels, double seconds, double amplitude) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // With float samples the file keeps values above 1.0 as they are, which the clipping test
    // relies on.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const auto frames = static_cast<size_t>(rate * seconds);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    // Samples are interleaved, frame f of channel c at f * channels + c; channel c carries 440 *
    // (c + 1) Hz, so in stereo the left is 440 Hz and the right 880 Hz and the channels differ.
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] =
                static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * 440.0 * (c + 1) * f / rate));
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

TEST(Reading, PropertiesAndBlocksOfWholeFrames) {
    TempDir dir;
    makeMusic(dir.file("m.wav"), 22050, 2, 1.5);
    SndfileLameAudioFile file;
    file.OpenForReading(dir.file("m.wav"), 0, 1);
    EXPECT_EQ(file.OpenStatus(), 0);
    // SampleCount counts frames: 22050 Hz * 1.5 s = 33075.
    EXPECT_EQ(file.SampleCount(), 33075);
    EXPECT_EQ(file.ChannelCount(), 2);
    EXPECT_EQ(file.SampleRate(), 22050);
    // Seven elements of stereo hold three whole frames, so six come back and the odd one is not
    // split.
    EXPECT_EQ(file.ReadSamples(7).size(), 6u) << "whole frames, at most the count";
    size_t total = 6;
    // Reads until an empty block; a request for 44100 elements gives at most 22050 stereo frames.
    for (std::vector<float> block; !(block = file.ReadSamples(44100)).empty();) {
        EXPECT_LE(block.size(), 44100u);
        total += block.size();
        for (float v : block) ASSERT_LE(std::fabs(v), 1.0f);
    }
    // Every element is counted once: 2 channels * 33075 frames = 66150.
    EXPECT_EQ(total, 2u * 33075u);
    EXPECT_TRUE(file.ReadSamples(44100).empty()) << "no elements at the end";
    // A second close must be harmless.
    file.CloseAudio();
    file.CloseAudio();
}

// Past 2^31 frames (12.4 hours at 48 kHz): an 8-bit mono WAV whose samples are a sparse file's holes,
// so that it takes no disk.
TEST(Reading, MoreThan2To31FramesAreReadInFull) {
    TempDir dir;
    // Built as int64_t so the shift cannot overflow int: 2^31 + 4099 = 2147487747 frames.
    constexpr int64_t kFrames = (int64_t{1} << 31) + 4099;
    const std::string path = dir.file("long.wav");
    // The length is given because the literal holds zero bytes, which a plain const char*
    // constructor would stop at; the two size fields are patched below.
    std::string header("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\0\0\0",
                       44);
    // Stores the low four bytes of value, least significant first, from offset at; 36 + kFrames
    // still fits in 32 bits.
    const auto put32 = [&](size_t at, uint64_t value) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>(value >> (8 * i));
    };
    put32(4, 36 + kFrames);
    put32(40, kFrames);
    writeBytes(path, header);
    // Extending the file to 44 + kFrames bytes gives one byte per frame; the extension is a hole
    // that reads as zeros and takes no blocks.
    ASSERT_EQ(::truncate(path.c_str(), 44 + kFrames), 0);

    SndfileLameAudioFile file;
    file.OpenForReading(path, 0, 1);
    // Fails if the library keeps the frame count in a 32-bit signed int.
    EXPECT_EQ(file.SampleCount(), kFrames);
    int64_t total = 0;
    // Blocks of 4194304 elements: 512 full blocks, one of 4099, then the empty block that ends the
    // loop.
    for (std::vector<float> block; !(block = file.ReadSamples(1 << 22)).empty();) total += std::ssize(block);
    EXPECT_EQ(total, kFrames);
}

TEST(Writing, RoundTripKeepsTheSampleCountAndTheSignal) {
    // Each rate gets its own TempDir, so the second pass does not see the first one's files.
    for (const int rate : {44100, 48000}) {
        TempDir dir;
        makeMusic(dir.file("source.wav"), rate, 2, 3.21);
        LameMp3Format format;
        format.SelectPreset(4);  // 320 kbit/s CBR
        SndfileLameAudioFile reader;
        SndfileLameAudioFile writer;
        writer.setMp3Format(&format);
        encode(reader, writer, dir.file("source.wav"), dir.file("x.mp3"));
        ASSERT_EQ(decode(dir.file("x.mp3"), dir.file("back.wav")), kDecoderOk);
        const Pcm source = readWav(dir.file("source.wav"));
        const Pcm back = readWav(dir.file("back.wav"));
        // The round trip must keep the frame count exactly, not merely close to it.
        EXPECT_EQ(back.frames(), source.frames()) << rate;
        EXPECT_GT(snrDb(source.samples, back.samples), 40.0) << rate;
    }
}

TEST(Writing, SamplesBeyondFullScaleAreClippedNotWrapped) {
    TempDir dir;
    writeFloatSine(dir.file("loud.wav"), 44100, 1, 1.0, 3.0);
    writeFloatSine(dir.file("clipped.wav"), 44100, 1, 1.0, 1.0);
    // What clipping should give: the loud sine limited to full scale, written as 16 bits.
    {
        // The reference is read through the library itself: values near 3.0 come back unclamped,
        // are clamped to [-1, 1] and scaled by 32767, so 2.5 becomes 32767 and -2.5 becomes
        // -32767.
        const Pcm loud = [&] {
            SndfileLameAudioFile r;
            r.OpenForReading(dir.file("loud.wav"), 0, 1);
            Pcm p{44100, 1, {}};
            // 1 << 30 elements is far more than the 44100 in the file, so one call reads it all.
            for (float v : r.ReadSamples(1 << 30))
                p.samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)));
            return p;
        }();
        LameMp3Format format;
        format.SelectPreset(4);
        SndfileLameAudioFile reader;
        SndfileLameAudioFile writer;
        writer.setMp3Format(&format);
        encode(reader, writer, dir.file("loud.wav"), dir.file("loud.mp3"));
        ASSERT_EQ(decode(dir.file("loud.mp3"), dir.file("back.wav")), kDecoderOk);
        // A conversion that wrapped instead of clipping would turn peaks to the opposite sign and
        // fall far below this against the clipped reference.
        EXPECT_GT(snrDb(loud.samples, readWav(dir.file("back.wav")).samples), 20.0);
    }
}

// A low-rate source raised to 44100 Hz makes more MP3 bytes than samples it gives: LAME must have
// room for them.
TEST(Writing, ASourceResampledUpwardsAtTheHighestBitrate) {
    TempDir dir;
    // 8000 Hz mono for 2 s, written as 44100 Hz stereo at 320 kbit/s.
    makeMusic(dir.file("in.wav"), 8000, 1, 2.0);
    LameMp3Format format;
    format.Frequency(44100);
    format.Bitrate(320);
    format.Channels(2);
    SndfileLameAudioFile reader;
    SndfileLameAudioFile writer;
    writer.setMp3Format(&format);
    EXPECT_NO_THROW(encode(reader, writer, dir.file("in.wav"), dir.file("out.mp3")));
    ASSERT_EQ(decode(dir.file("out.mp3"), dir.file("back.wav")), kDecoderOk);
    const Pcm back = readWav(dir.file("back.wav"));
    EXPECT_EQ(back.rate, 44100);
    // Within 1%: 88200 frames plus or minus 441.
    EXPECT_NEAR(static_cast<double>(back.frames()), 2.0 * 44100, 44100 * 0.01);
}

struct ChannelRow {
    const char* name;
    int inputChannels;
    int formatChannels;  // 0: no format
    bool wantMono;
};

// Lets gtest print the row's name instead of its bytes.
void PrintTo(const ChannelRow& row, std::ostream* out) {
    *out << row.name;
}

class ChannelCounts : public ::testing::TestWithParam<ChannelRow> {};

TEST_P(ChannelCounts, WrittenAsTheFormatAsks) {
    TempDir dir;
    makeMusic(dir.file("in.wav"), 44100, GetParam().inputChannels, 1.0);
    LameMp3Format format;
    // With formatChannels 0 nothing is set and the writer gets no format at all, so it writes as
    // it does by default.
    if (GetParam().formatChannels) {
        format.Frequency(44100);
        format.Bitrate(128);
        format.Channels(GetParam().formatChannels);
    }
    SndfileLameAudioFile reader;
    SndfileLameAudioFile writer;
    if (GetParam().formatChannels) writer.setMp3Format(&format);
    encode(reader, writer, dir.file("in.wav"), dir.file("out.mp3"));
    const MpegHeader header = secondFrame(readBytes(dir.file("out.mp3")));
    ASSERT_TRUE(header.valid);
    EXPECT_EQ(header.mono, GetParam().wantMono);
    ASSERT_EQ(decode(dir.file("out.mp3"), dir.file("back.wav")), kDecoderOk);
    const Pcm back = readWav(dir.file("back.wav"));
    EXPECT_EQ(back.frames(), 44100u);
    // Checked only when a mono source is written as stereo: left is at 2f and right at 2f + 1, and
    // more than 43659 of the 44100 frames must match.
    if (GetParam().inputChannels == 1 && !GetParam().wantMono) {
        size_t same = 0;
        for (size_t f = 0; f < back.frames(); ++f) same += back.samples[2 * f] == back.samples[2 * f + 1];
        EXPECT_GT(same, back.frames() * 99 / 100) << "mono duplicated to both sides";
    }
}

// The rows expect mono out only when the source is mono with no format or when one channel is
// asked; three and six channels come out stereo.
INSTANTIATE_TEST_SUITE_P(Table, ChannelCounts,
                         ::testing::Values(ChannelRow{"mono_stays_mono", 1, 0, true},
                                           ChannelRow{"mono_duplicated_when_two_are_asked", 1, 2, false},
                                           ChannelRow{"stereo_to_mono_when_one_is_asked", 2, 1, true},
                                           ChannelRow{"three_channels_mixed_to_stereo", 3, 0, false},
                                           ChannelRow{"six_channels_mixed_to_stereo", 6, 2, false}),
                         ulvex::testing::RowName());

struct FormatRow {
    const char* name;
    std::function<void(LameMp3Format&)> set;
    const char* text;  // FormatText before writing, with a 44.1 kHz stereo input
    int version;
    int rate;
    int kbps;  // 0: variable
};

void PrintTo(const FormatRow& row, std::ostream* out) {
    *out << row.name;
}

// Frequency, bitrate and channels are always set; the channel mode only when mode is not 0.
void manual(LameMp3Format& f, int hz, int kbps, int channels, int mode) {
    f.Frequency(hz);
    f.Bitrate(kbps);
    f.Channels(channels);
    if (mode) f.ChannelMode(mode);
    f.BitRateQuality(14);
}

class Formats : public ::testing::TestWithParam<FormatRow> {};

TEST_P(Formats, TextNamesTheFormatWritten) {
    TempDir dir;
    makeMusic(dir.file("in.wav"), 44100, 2, 1.0);
    LameMp3Format format;
    GetParam().set(format);
    SndfileLameAudioFile reader;
    SndfileLameAudioFile writer;
    writer.setMp3Format(&format);
    // Giving the writer the source's rate and channels lets FormatText name a concrete version and
    // rate before anything is written.
    writer.SetInputFormat(44100, 2);
    EXPECT_EQ(writer.FormatText(), GetParam().text);
    encode(reader, writer, dir.file("in.wav"), dir.file("out.mp3"));
    const MpegHeader header = secondFrame(readBytes(dir.file("out.mp3")));
    ASSERT_TRUE(header.valid);
    EXPECT_EQ(header.version, GetParam().version);
    EXPECT_EQ(header.rate, GetParam().rate);
    // Rows with kbps 0 are variable bitrate, where frames differ, so only version and rate are
    // checked.
    if (GetParam().kbps) {
        EXPECT_EQ(header.kbps, GetParam().kbps);
    }
    // Once the file is done the text is that of the next file, whose source is not known yet.
    SndfileLameAudioFile next;
    next.setMp3Format(&format);
    EXPECT_EQ(writer.FormatText(), next.FormatText());
}

// Some rows ask for what MPEG cannot hold and expect the text and header to show what is written:
// 320 kbit/s at 8000 Hz comes out as 64, and 144 kbit/s at 32000 Hz as 128.
INSTANTIATE_TEST_SUITE_P(
    Table, Formats,
    ::testing::Values(FormatRow{"converter_defaults", [](LameMp3Format& f) { manual(f, 8000, 320, 2, 100); },
                                "MPEG-2.5 Layer III, 8000 Hz, 64 kbit/s CBR, joint stereo", 25, 8000, 64},
                      FormatRow{"cd_rate_128_stereo", [](LameMp3Format& f) { manual(f, 44100, 128, 2, 1); },
                                "MPEG-1 Layer III, 44100 Hz, 128 kbit/s CBR, stereo", 1, 44100, 128},
                      FormatRow{"dual_channel", [](LameMp3Format& f) { manual(f, 48000, 192, 2, 3); },
                                "MPEG-1 Layer III, 48000 Hz, 192 kbit/s CBR, dual channel", 1, 48000, 192},
                      FormatRow{"mpeg2_mono", [](LameMp3Format& f) { manual(f, 22050, 64, 1, 0); },
                                "MPEG-2 Layer III, 22050 Hz, 64 kbit/s CBR, mono", 2, 22050, 64},
                      FormatRow{"bitrate_not_in_mpeg1_table", [](LameMp3Format& f) { manual(f, 32000, 144, 2, 2); },
                                "MPEG-1 Layer III, 32000 Hz, 128 kbit/s CBR, joint stereo", 1, 32000, 128},
                      FormatRow{"preset_standard", [](LameMp3Format& f) { f.SelectPreset(2); },
                                "MPEG-1 Layer III, 44100 Hz, VBR V2 (standard), joint stereo", 1, 44100, 0},
                      FormatRow{"preset_insane", [](LameMp3Format& f) { f.SelectPreset(4); },
                                "MPEG-1 Layer III, 44100 Hz, 320 kbit/s CBR (insane), joint stereo", 1, 44100, 320},
                      FormatRow{"preset_voice", [](LameMp3Format& f) { f.SelectPreset(5); },
                                "MPEG-1 Layer III, 32000 Hz, 56 kbit/s CBR (voice), mono", 1, 32000, 56}),
    ulvex::testing::RowName());

// With no format set the text names no fixed rate or channel count, only that they follow the
// source.
TEST(Formats, FreshWriterDescribesLameDefaults) {
    SndfileLameAudioFile writer;
    EXPECT_EQ(writer.FormatText(),
              "MPEG Layer III at the source's sampling frequency, 128 kbit/s CBR, channels as the source");
}

// After a file is done the source is no longer known, so each preset is described in terms of
// whatever source comes next.
TEST(Formats, APresetChosenAfterAFileIsDescribedAsItWillBeWritten) {
    TempDir dir;
    makeMusic(dir.file("in.wav"), 22050, 1, 0.5);
    LameMp3Format format;
    SndfileLameAudioFile reader;
    SndfileLameAudioFile writer;
    writer.setMp3Format(&format);
    format.SelectPreset(4);
    encode(reader, writer, dir.file("in.wav"), dir.file("out.mp3"));  // written at 22050 Hz, 160 kbit/s, mono
    const struct {
        int16_t preset;
        const char* text;
    } rows[] = {
        {4, "MPEG Layer III at the source's sampling frequency, 320 kbit/s CBR (insane), channels as the source"},
        {2, "MPEG Layer III at the source's sampling frequency, VBR V2 (standard), channels as the source"},
        {5, "MPEG Layer III at the source's sampling frequency, 56 kbit/s CBR (voice), mono"},
    };
    // The format is assigned again after each SelectPreset before its text is read.
    for (const auto& row : rows) {
        format.SelectPreset(row.preset);
        writer.setMp3Format(&format);
        EXPECT_EQ(writer.FormatText(), row.text);
    }
}

TEST(Formats, TheFormatObjectIsTakenWhenWritingStarts) {
    TempDir dir;
    makeMusic(dir.file("in.wav"), 44100, 2, 1.0);
    LameMp3Format format;
    manual(format, 44100, 96, 2, 2);
    SndfileLameAudioFile reader;
    SndfileLameAudioFile writer;
    writer.setMp3Format(&format);
    format.Bitrate(160);  // changed after assigning: still in force at OpenForWriting
    encode(reader, writer, dir.file("in.wav"), dir.file("out.mp3"));
    // 160 in the written header shows the format is read at OpenForWriting, not copied by
    // setMp3Format.
    EXPECT_EQ(secondFrame(readBytes(dir.file("out.mp3"))).kbps, 160);
    EXPECT_EQ(writer.FormatText(), "MPEG-1 Layer III, 44100 Hz, 160 kbit/s CBR, joint stereo");
}

TEST(Formats, ValuesThatDoNotExistAreErrors) {
    LameMp3Format format;
    // Values out of range throw an AudioError from the audio-file library carrying
    // kAudioBadFormatValue.
    EXPECT_EQ(errorNumber([&] { format.SelectPreset(9); }), kAudioBadFormatValue);
    EXPECT_EQ(errorNumber([&] { format.SelectPreset(-1); }), kAudioBadFormatValue);
    EXPECT_EQ(errorNumber([&] { format.Frequency(12345); }), kAudioBadFormatValue);
    EXPECT_EQ(errorNumber([&] { format.Channels(3); }), kAudioBadFormatValue);
    EXPECT_EQ(errorNumber([&] { format.Bitrate(-8); }), kAudioBadFormatValue);
    // A failed table lookup hands on 0: the encoder's own choice, not an error.
    EXPECT_EQ(errorNumber([&] { format.Frequency(0); }), 0);
    EXPECT_EQ(errorNumber([&] { format.Bitrate(0); }), 0);
    EXPECT_EQ(errorNumber([&] { format.SelectPreset(0); }), 0);
}

}  // namespace
}  // namespace ulvex::fixtures
