// MPEG to WAV in segments: the WAV the decoder library writes for the same source and output,
// byte for byte, and the same peak.
#include "pellux_session.h"
#include "split_decoder.h"
#include "split_fixtures.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace ulvex::fixtures {
namespace {

// One source format: the command that encodes the generated WAV, its rate and channels, and the
// output rate, channel count and gain passed unchanged to both the library and the split decoder.
struct DecodeRow {
    const char* name;
    std::vector<std::string> encoder;  // makes source.mp3 from source.wav
    int rate;
    int channels;
    int32_t freq;  // the output as the decoder library's Open takes it
    int32_t nch;
    float gain;
    bool split;  // MPEG-2 and 2.5 are decoded whole
};

const std::vector<std::string> kLameCbr{"lame", "--quiet", "-b", "128"};
const std::vector<std::string> kLameVbr{"lame", "--quiet", "-V", "2"};
const std::vector<std::string> kLameLowCbr{"lame", "--quiet", "-b", "32"};
// Writes raw MPEG layer II. SetUp inserts -i and the source just before -c:a, because ffmpeg
// applies options to the file that follows them.
const std::vector<std::string> kMp2{"ffmpeg", "-nostdin", "-v",   "error", "-y", "-c:a",
                                    "mp2",    "-b:a",     "192k", "-f",    "mp2"};

const DecodeRow kRows[] = {
    {"Cbr44kStereo", kLameCbr, 44100, 2, 0, 0, 1.0f, true},
    {"Cbr44kStereoNormalised", kLameCbr, 44100, 2, 0, 0, 0.71f, true},
    {"Vbr48kMono", kLameVbr, 48000, 1, 0, 0, 1.0f, true},
    {"Vbr48kMonoToCd", kLameVbr, 48000, 1, 44100, 2, 1.0f, true},
    {"Vbr32kStereoToCdNormalised", kLameVbr, 32000, 2, 44100, 2, 1.3f, true},
    {"Mpeg2Cbr22kStereo", kLameCbr, 22050, 2, 0, 0, 1.0f, false},
    {"Mpeg2Cbr22kStereoToCd", kLameCbr, 22050, 2, 44100, 2, 1.0f, false},
    {"Mpeg25Cbr11kMono", kLameLowCbr, 11025, 1, 0, 0, 1.0f, false},
    {"LayerTwo48kStereo", kMp2, 48000, 2, 0, 0, 1.0f, true},
    {"LayerTwo48kStereoToCd", kMp2, 48000, 2, 44100, 2, 1.0f, true},
};

class SplitDecode : public ::testing::TestWithParam<DecodeRow> {
protected:
    // Generates 15 seconds of music at the row's rate and channels and encodes it to source.mp3; a
    // failed encode stops the test.
    void SetUp() override {
        const DecodeRow& row = GetParam();
        makeMusic(dir.file("source.wav"), row.rate, row.channels, 15.0);
        std::vector<std::string> argv = row.encoder;
        if (argv.front() == "ffmpeg")
            argv.insert(argv.begin() + 5, {"-i", dir.file("source.wav")}), argv.push_back(mpeg());
        else
            argv.insert(argv.end(), {dir.file("source.wav"), mpeg()});
        ASSERT_TRUE(run(argv));
    }
    std::string mpeg() const { return dir.file("source.mp3"); }
    TempDir dir;
};

// The library's own whole-file conversion is the reference. The split decoder must give a file of
// the same size with both one and three threads.
TEST_P(SplitDecode, WritesTheDecoderLibrarysWavByteForByte) {
    const DecodeRow& row = GetParam();
    PelluxSession library;
    ASSERT_EQ(library.convert(mpeg(), dir.file("whole.wav"), row.freq, row.nch, row.gain), PELLUX_OK);
    for (const int threads : {1, 3}) {
        segments::SplitDecodeJob job{mpeg(),   dir.file("split.wav"),  row.freq, row.nch,
                                     row.gain, {kShortSegmentSeconds}, threads};
        segments::SplitProgress progress;
        const segments::SplitDecodeResult result = segments::decodeSplit(job, progress);
        EXPECT_EQ(result.status, PELLUX_OK);
        EXPECT_TRUE(result.completed);
        // Fifteen seconds in short segments gives more than four segments for rows that split, and
        // at most four for MPEG-2 and 2.5, which are decoded whole.
        EXPECT_EQ(result.segments > 4, row.split) << result.segments << " segments";
        const std::string whole = readBytes(dir.file("whole.wav"));
        const std::string split = readBytes(dir.file("split.wav"));
        ASSERT_EQ(split.size(), whole.size()) << threads << " threads";
        // Without rate conversion, the bytes must match exactly.
        if (row.freq == 0 || row.freq == row.rate) {
            const auto differs = std::mismatch(split.begin(), split.end(), whole.begin());
            EXPECT_EQ(differs.first, split.end()) << threads << " threads: the first difference at byte "
                                                  << (differs.first - split.begin()) << " of " << split.size();
        } else {
            // The rate converter rounds its floats by where its blocks lie: 1 LSB at most.
            const Pcm a = readWav(dir.file("whole.wav"));
            const Pcm b = readWav(dir.file("split.wav"));
            ASSERT_EQ(a.samples.size(), b.samples.size());
            // Only the worst absolute difference is asserted; the count of differing samples is
            // kept for the record.
            int worst = 0;
            size_t differing = 0;
            for (size_t i = 0; i < a.samples.size(); ++i) {
                worst = std::max(worst, std::abs(a.samples[i] - b.samples[i]));
                differing += a.samples[i] != b.samples[i] ? 1 : 0;
            }
            EXPECT_LE(worst, 1) << threads << " threads";
            // Recorded in the test report and printed, without affecting the verdict.
            RecordProperty("DifferingSamples", std::to_string(differing) + " of " + std::to_string(a.samples.size()));
            std::cout << differing << " of " << a.samples.size() << " samples differ by 1\n";
        }
    }
}

// The peak from a three-thread split scan must equal the library's whole-file peak exactly.
TEST_P(SplitDecode, FindsTheDecoderLibrarysPeak) {
    PelluxSession library;
    ASSERT_EQ(ScanPeaks(library.handle, mpeg().c_str()), PELLUX_OK);
    segments::SplitProgress progress;
    const segments::SplitPeakResult split = segments::scanPeaksSplit(mpeg(), {kShortSegmentSeconds}, 3, progress);
    EXPECT_EQ(split.status, PELLUX_OK);
    EXPECT_EQ(split.level, GetPeakLevel(library.handle));
}

INSTANTIATE_TEST_SUITE_P(Table, SplitDecode, ::testing::ValuesIn(kRows), testing::RowName());

// Real files other projects made (damaged frames, tags in odd places, VBRI headers): the decoder
// library's result and WAV, whether the source is split or found unfit for it.
TEST(SplitDecodeCorpus, EveryFileGivesTheDecoderLibrarysResultAndWav) {
    // An empty corpus path means none is available, and the test is then skipped.
    const std::string corpus = corpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no test corpus";
    size_t split = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus + "/mpeg")) {
        if (!entry.is_regular_file()) continue;
        const std::string source = entry.path();
        TempDir dir;
        PelluxSession library;
        // Default output settings. Whatever status the library returns, including a failure, is
        // what the split decoder must return too.
        const int32_t expected = library.convert(source, dir.file("whole.wav"));
        // 0.2-second segments make even short corpus files eligible for splitting.
        segments::SplitDecodeJob job{source, dir.file("split.wav"), 0, 0, 1.0f, {0.2}, 3};
        segments::SplitProgress progress;
        const segments::SplitDecodeResult result = segments::decodeSplit(job, progress);
        split += result.segments > 1 ? 1 : 0;
        EXPECT_EQ(result.status, expected) << source;
        // Both paths must agree on whether an output file is left behind, even when decoding
        // fails.
        EXPECT_EQ(exists(dir.file("split.wav")), exists(dir.file("whole.wav"))) << source;
        if (expected == PELLUX_OK) {
            // Comparing with == inside EXPECT_TRUE keeps a failure from printing two whole WAV
            // files.
            EXPECT_TRUE(readBytes(dir.file("split.wav")) == readBytes(dir.file("whole.wav"))) << source;
        }
    }
    RecordProperty("SplitFiles", std::to_string(split));
    // At least one corpus file must actually have been split, or the loop would only have compared
    // whole decodes.
    EXPECT_GT(split, 0u);
}

}  // namespace
}  // namespace ulvex::fixtures
