// Real WAV files that other projects made: each opens with the format and length libsndfile
// gives it, or fails with a clear error; everything readable encodes.
#include "codec_steps.h"
#include "conversion_error.h"
#include "lame_mp3_format.h"
#include "sndfile_lame_audio_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ulvex::fixtures {
namespace {

// One corpus file and what the reader reports for it. The expected rate and frame count follow the
// reader, not the file name: test-8000Hz-le-1ch-10S-20bit-extra.wav expects 1234 Hz, and
// 16bit-9khz-1c-1region-reaper.wav expects 8000 Hz. When `channels` is 0, `rate` and `frames` are
// ignored.
struct CorpusWav {
    const char* file;
    int channels;  // 0: libsndfile cannot open it
    int rate;
    int frames;
};

void PrintTo(const CorpusWav& row, std::ostream* out) {
    *out << row.file;
}

const CorpusWav kFiles[] = {
    {"wav/hound-testsamples/nonstandard-01.wav", 2, 48000, 1},
    {"wav/hound-testsamples/nonstandard-02.wav", 2, 48000, 2},
    {"wav/hound-testsamples/pcmwaveformat-16bit-44100Hz-mono-extra.wav", 1, 44100, 4},
    {"wav/hound-testsamples/pcmwaveformat-16bit-44100Hz-mono.wav", 1, 44100, 4},
    {"wav/hound-testsamples/pcmwaveformat-24bit-4byte-48kHz-stereo.wav", 2, 48000, 2},
    {"wav/hound-testsamples/pcmwaveformat-8bit-44100Hz-mono.wav", 1, 44100, 4},
    {"wav/hound-testsamples/pop.wav", 1, 44100, 100},
    {"wav/hound-testsamples/waveformatex-16bit-44100Hz-mono-extra.wav", 1, 44100, 4},
    {"wav/hound-testsamples/waveformatex-16bit-44100Hz-mono.wav", 1, 44100, 4},
    {"wav/hound-testsamples/waveformatex-16bit-44100Hz-stereo.wav", 2, 44100, 4},
    {"wav/hound-testsamples/waveformatex-8bit-11025Hz-mono.wav", 1, 11025, 4},
    {"wav/hound-testsamples/waveformatex-ieeefloat-44100Hz-mono.wav", 1, 44100, 4},
    {"wav/hound-testsamples/waveformatextensible-24bit-192kHz-mono.wav", 1, 192000, 4},
    {"wav/hound-testsamples/waveformatextensible-24bit-4byte-48kHz-stereo.wav", 2, 48000, 2},
    {"wav/hound-testsamples/waveformatextensible-32bit-48kHz-stereo.wav", 2, 48000, 2},
    {"wav/hound-testsamples/waveformatextensible-ieeefloat-44100Hz-mono.wav", 1, 44100, 4},
    {"wav/wavjl-testaudio/48000_stereo_alaw.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/48000_stereo_float32.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/48000_stereo_float64.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/48000_stereo_pcm16.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/48000_stereo_pcm16_long_datalength.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/48000_stereo_pcm16_long_filelength.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/48000_stereo_pcm20.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/48000_stereo_pcm24.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/48000_stereo_pcm32.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/48000_stereo_pcm8.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/48000_stereo_ulaw.wav", 2, 48000, 100},
    {"wav/wavjl-testaudio/Pmiscck.wav", 1, 8000, 9},
    {"wav/wavjl-testaudio/Ptjunk.wav", 1, 8000, 9},
    {"wav/scipy-wavfile-data/test-44100Hz-2ch-32bit-float-be.wav", 2, 44100, 441},
    {"wav/scipy-wavfile-data/test-44100Hz-2ch-32bit-float-le.wav", 2, 44100, 441},
    {"wav/scipy-wavfile-data/test-44100Hz-be-1ch-4bytes.wav", 1, 44100, 4410},
    {"wav/scipy-wavfile-data/test-44100Hz-le-1ch-4bytes-early-eof-no-data.wav", 0, 0, 0},
    {"wav/scipy-wavfile-data/test-44100Hz-le-1ch-4bytes-early-eof.wav", 1, 44100, 236},
    {"wav/scipy-wavfile-data/test-44100Hz-le-1ch-4bytes-incomplete-chunk.wav", 0, 0, 0},
    {"wav/scipy-wavfile-data/test-44100Hz-le-1ch-4bytes.wav", 1, 44100, 4410},
    {"wav/scipy-wavfile-data/test-48000Hz-2ch-64bit-float-le-wavex.wav", 2, 48000, 480},
    {"wav/scipy-wavfile-data/test-8000Hz-be-3ch-5S-24bit.wav", 3, 8000, 5},
    {"wav/scipy-wavfile-data/test-8000Hz-le-1ch-10S-20bit-extra.wav", 1, 1234, 10},
    {"wav/scipy-wavfile-data/test-8000Hz-le-1ch-1byte-ulaw.wav", 1, 8000, 9},
    {"wav/scipy-wavfile-data/test-8000Hz-le-2ch-1byteu.wav", 2, 8000, 800},
    {"wav/scipy-wavfile-data/test-8000Hz-le-3ch-5S-24bit-inconsistent.wav", 3, 8000, 5},
    {"wav/scipy-wavfile-data/test-8000Hz-le-3ch-5S-24bit.wav", 3, 8000, 5},
    {"wav/scipy-wavfile-data/test-8000Hz-le-3ch-5S-36bit.wav", 0, 0, 0},
    {"wav/scipy-wavfile-data/test-8000Hz-le-3ch-5S-45bit.wav", 0, 0, 0},
    {"wav/scipy-wavfile-data/test-8000Hz-le-3ch-5S-53bit.wav", 0, 0, 0},
    {"wav/scipy-wavfile-data/test-8000Hz-le-3ch-5S-64bit.wav", 0, 0, 0},
    {"wav/scipy-wavfile-data/test-8000Hz-le-4ch-9S-12bit.wav", 4, 8000, 9},
    {"wav/scipy-wavfile-data/test-8000Hz-le-5ch-9S-5bit.wav", 5, 8000, 9},
    {"mpeg/mutagen-testdata/silence-2s-PCM-16000-08-ID3v23.wav", 2, 16000, 32000},
    {"mpeg/mutagen-testdata/silence-2s-PCM-16000-08-notags.wav", 2, 16000, 32000},
    {"mpeg/mutagen-testdata/silence-2s-PCM-44100-16-ID3v23.wav", 2, 44100, 88200},
    {"wav/wavefile-testfiles/16bit-8kHz-1c-reaper-utf8cue.wav", 1, 8000, 9178},
    {"wav/wavefile-testfiles/16bit-8khz-bext-mono.wav", 1, 8000, 117715},
    {"wav/wavefile-testfiles/16bit-9khz-1c-1region-reaper.wav", 1, 8000, 18043},
    {"wav/wavefile-testfiles/27bit-8kHz-noBext-mono.wav", 1, 8000, 48000},
    {"wav/wavefile-testfiles/32IEEE-meta.wav", 1, 44100, 88200},
    {"wav/wavefile-testfiles/32bit-48kHz-noBext-mono.wav", 1, 48000, 48000},
    {"wav/wavefile-testfiles/32bitIEEE-16kHz-bext-mono.wav", 1, 16000, 27429},
    {"wav/wavefile-testfiles/4bit-imaadpcm-8kHz-noBext-mono.wav", 1, 8000, 53025},
    {"wav/wavefile-testfiles/64bit-48kHz-noBext-mono-overflow.wav", 1, 48000, 61714},
    {"wav/wavefile-testfiles/8bit-16kHz-bext-mono.wav", 1, 16000, 219429},
    {"wav/wavefile-testfiles/8bit-alaw-8kHz-noBext-mono-encoded.wav", 1, 8000, 48000},
    {"wav/wavefile-testfiles/8bit-mulaw-8kHz-noBext-mono-encoded.wav", 1, 8000, 48000},
    {"wav/wavefile-testfiles/M1F1-int12WE-AFsp.wav", 2, 8000, 23493},
    {"wav/wavefile-testfiles/RF64-16bit-8kHz-stereo-reaper.wav", 2, 8000, 77499},
    {"wav/wavefile-testfiles/RF64-64-bit-8kHz--mono-bext.wav", 1, 8000, 48000},
    {"wav/wavefile-testfiles/RIFX-16bit-mono.wav", 1, 8000, 48000},
    {"wav/wavefile-testfiles/test-cue-reaper.wav", 1, 8000, 16000},
    {"wav/go-audio-wav-fixtures/8bit.wav", 1, 44100, 88200},
    {"wav/go-audio-wav-fixtures/bwf.wav", 1, 44100, 7287},
    {"wav/go-audio-wav-fixtures/dirty-kick-24b441k.wav", 2, 44100, 21340},
    {"wav/go-audio-wav-fixtures/kick.wav", 1, 22050, 4484},
    {"wav/go-audio-wav-fixtures/listChunkInHeader.wav", 2, 44100, 15318},
    {"wav/go-audio-wav-fixtures/padded24b.wav", 1, 44100, 3713},
};

class CorpusWavFiles : public ::testing::TestWithParam<CorpusWav> {};

TEST_P(CorpusWavFiles, OpenWithTheirFormatOrFailClearly) {
    const std::string corpus = corpusDir();
    // With no corpus folder the test is skipped rather than failed, so the suite still runs
    // without the corpus.
    if (corpus.empty()) GTEST_SKIP() << "no test corpus";
    const CorpusWav& row = GetParam();
    const std::string path = corpus + "/" + row.file;
    SndfileLameAudioFile reader;
    // Rows with 0 channels must throw on open; reaching ADD_FAILURE means the open succeeded.
    if (row.channels == 0) {
        try {
            reader.OpenForReading(path, 0, 1);
            ADD_FAILURE() << "opened";
        } catch (const AudioError& error) {
            // The expected error reuses the thrown error's own text, so only its source and code
            // can differ; the text is checked by the path search below.
            EXPECT_EQ(error.error(), (ConversionError{ErrorSource::audioFile, kAudioSourceUnreadable, error.what()}));
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
        // The status stays negative after the failed open, and return skips the encoding part.
        EXPECT_LT(reader.OpenStatus(), 0);
        return;
    }
    reader.OpenForReading(path, 0, 1);
    EXPECT_EQ(reader.OpenStatus(), 0);
    EXPECT_EQ(reader.ChannelCount(), row.channels);
    EXPECT_EQ(reader.SampleRate(), row.rate);
    EXPECT_EQ(reader.SampleCount(), row.frames);
    // Closed so that encode can open the same reader again from the start.
    reader.CloseAudio();

    TempDir dir;
    SndfileLameAudioFile writer;
    encode(reader, writer, path, dir.file("out.mp3"));
    // Rows under 4000 frames only have to encode without error; their decoded length is not
    // checked.
    if (row.frames < 4000) return;  // too short to say much about the length
    ASSERT_EQ(decode(dir.file("out.mp3"), dir.file("back.wav")), kDecoderOk);
    const Pcm back = readWav(dir.file("back.wav"));
    // The decoder may write a different rate, so the expected length scales by the rate ratio. For
    // example, 48000 frames at 8000 Hz read back at 16000 Hz give 96000.
    const double expected = double(row.frames) * back.rate / row.rate;
    // Below 32 kHz LAME's frames are too small for its info frame (the lame tool's files are no
    // different): the decoder then keeps the encoder delay and the padding of the last frame.
    const double untrimmed = back.rate >= 32000 ? 0.0 : 576.0 + 529.0 + 576.0;
    // The lower bound allows 2 frames of rounding. The upper bound also adds 0.1 % of the length
    // and, below 32 kHz, the 1681 untrimmed frames. For example, 96000 expected at 16000 Hz allows
    // up to 96000 + 2 + 96 + 1681 = 97779.
    EXPECT_GE(double(back.frames()), expected - 2.0);
    EXPECT_LE(double(back.frames()), expected + 2.0 + expected * 1e-3 + untrimmed);
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusWavFiles, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<CorpusWav>& row) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so every other character of the path becomes '_'.
                             std::string name = row.param.file;
                             for (auto& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A float file whose samples reach 1.96: they are clipped to full scale before encoding, so the
// MP3 follows the clipped waveform instead of a wrapped one.
TEST(CorpusWavClipping, SamplesBeyondFullScaleAreClipped) {
    const std::string corpus = corpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no test corpus";
    const std::string path = corpus + "/wav/wavefile-testfiles/64bit-48kHz-noBext-mono-overflow.wav";
    SndfileLameAudioFile reader;
    reader.OpenForReading(path, 0, 1);
    std::vector<int16_t> clipped;
    float peak = 0.0f;
    // 1 << 30 exceeds the file's 61714 mono samples, so one call can return all of them.
    for (const float v : reader.ReadSamples(1 << 30)) {
        peak = std::max(peak, std::fabs(v));
        // The reference clamps each sample to [-1, 1], scales it by 32767 and rounds, giving the
        // 16-bit waveform the MP3 should follow. For example, 1.96 becomes 32767.
        clipped.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }
    reader.CloseAudio();
    // Confirms the samples really pass full scale; otherwise clipping would never be exercised.
    ASSERT_GT(peak, 1.5f);

    TempDir dir;
    LameMp3Format format;
    format.SelectPreset(4);
    SndfileLameAudioFile writer;
    writer.setMp3Format(&format);
    // encode opens the file closed above again, now writing with the chosen preset.
    encode(reader, writer, path, dir.file("out.mp3"));
    ASSERT_EQ(decode(dir.file("out.mp3"), dir.file("back.wav")), kDecoderOk);
    // The decoded audio must match the clipped reference with an SNR of more than 20 dB.
    EXPECT_GT(snrDb(clipped, readWav(dir.file("back.wav")).samples), 20.0);
}

}  // namespace
}  // namespace ulvex::fixtures
