// Real MPEG files that other projects made: each decodes to the length libmpg123 gives it, and a
// file without audio is reported as such, never written as an empty WAV.
#include "codec_fixtures.h"
#include "pellux_session.h"

#include <gtest/gtest.h>

namespace ulvex::fixtures {
namespace {

struct CorpusMp3 {
    const char* file;
    // The count is of 16-bit values, not frames: a stereo frame counts twice.
    size_t values;  // interleaved 16-bit values libmpg123 1.31 gives, gapless
};

void PrintTo(const CorpusMp3& row, std::ostream* out) {
    *out << row.file;
}

// A count of 0 marks a file that must be reported as PELLUX_NOT_MPEG with no WAV written.
const CorpusMp3 kFiles[] = {
    {"mutagen-testdata/97-unknown-23-update.mp3", 329472},
    {"mutagen-testdata/apev2-lyricsv2.mp3", 170590},
    {"mutagen-testdata/audacious-trailing-id32-apev2.mp3", 16111},
    {"mutagen-testdata/audacious-trailing-id32-id31.mp3", 329472},
    {"mutagen-testdata/bad-POPM-frame.mp3", 0},
    {"mutagen-testdata/bad-TYER-frame.mp3", 82944},
    {"mutagen-testdata/bad-xing.mp3", 9216},
    {"mutagen-testdata/emptyfile.mp3", 0},
    {"mutagen-testdata/id3v1v2-combined.mp3", 11520},
    {"mutagen-testdata/id3v22-test.mp3", 11520},
    {"mutagen-testdata/lame-peak.mp3", 5434},
    {"mutagen-testdata/lame.mp3", 5434},
    {"mutagen-testdata/lame397v9short.mp3", 0},
    {"mutagen-testdata/no-tags.mp3", 4870},
    {"mutagen-testdata/silence-44-s-mpeg2.mp3", 176866},
    {"mutagen-testdata/silence-44-s-mpeg25.mp3", 88434},
    {"mutagen-testdata/silence-44-s-v1.mp3", 329472},
    {"mutagen-testdata/silence-44-s.mp3", 329472},
    {"mutagen-testdata/too-short.mp3", 0},
    {"mutagen-testdata/vbri.mp3", 39168},
    {"mutagen-testdata/xing.mp3", 179712},
    {"mpg123-tests/lots-of-id3text.mp3", 94},
    {"mpg123-tests/sweep.mp3", 88200},
};

class CorpusMpeg : public ::testing::TestWithParam<CorpusMp3> {};

TEST_P(CorpusMpeg, DecodesToTheLengthLibmpg123Gives) {
    const std::string corpus = corpusDir();
    // An empty corpusDir() means the corpus is not present, so the test is skipped instead of
    // failed.
    if (corpus.empty()) GTEST_SKIP() << "no test corpus";
    TempDir dir;
    const std::string wav = dir.file("out.wav");
    PelluxSession session;
    const int32_t result = session.convert(corpus + "/mpeg/" + GetParam().file, wav);
    if (GetParam().values == 0) {
        EXPECT_EQ(result, PELLUX_NOT_MPEG);
        EXPECT_FALSE(exists(wav));
        return;
    }
    EXPECT_EQ(result, PELLUX_OK);
    // samples holds every channel's values interleaved, matching how the table counts.
    EXPECT_EQ(readWav(wav).samples.size(), GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusMpeg, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<CorpusMp3>& row) {
                             // Every character that is not a letter or digit becomes "_", so gtest
                             // accepts the name. For example, "mutagen-testdata/xing.mp3" becomes
                             // "mutagen_testdata_xing_mp3".
                             std::string name = row.param.file;
                             for (auto& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace ulvex::fixtures
