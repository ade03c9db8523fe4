/*
 * Table tests for outputPath and isWavItem. Each PathRow sets only the two folder settings. The
 * rows pin down how the target is built: the source's last extension goes in any case and the
 * given one is appended. The output folder is used, with or without a trailing separator, unless
 * sameFolder is set, in which case the source's folder is kept.
 */
#include "output_path.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ulvex {
namespace {

struct PathRow {
    const char* name;
    const char* source;
    bool sameFolder;
    const char* outputFolder;
    const char* extension;
    const char* expected;
    friend void PrintTo(const PathRow& row, std::ostream* os) { *os << row.name; }
};

class OutputPathTest : public ::testing::TestWithParam<PathRow> {};

TEST_P(OutputPathTest, FollowsTheFolderAndNameRules) {
    const PathRow& row = GetParam();
    ConversionSettings settings;
    settings.mainDecodeInSameFolder = row.sameFolder;
    settings.mainDecodePath = row.outputFolder;
    // For example, "/music/a.b.mp2" in the same folder with ".wav" gives "/music/a.b.wav", because
    // only the text after the last dot of the file name is dropped.
    EXPECT_EQ(outputPath(row.source, settings, row.extension), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OutputPathTest,
    ::testing::Values(PathRow{"SameFolder", "/music/song.mp3", true, "/ignored", ".wav", "/music/song.wav"},
                      PathRow{"RootFolderGetsNoDoubledSeparator", "/song.mp3", true, "", ".wav", "/song.wav"},
                      PathRow{"OutputFolder", "/music/song.mp3", false, "/out", ".wav", "/out/song.wav"},
                      PathRow{"OutputFolderWithSeparator", "/music/song.mp3", false, "/out/", ".wav", "/out/song.wav"},
                      PathRow{"OnlyTheLastExtensionGoes", "/music/a.b.mp2", true, "", ".wav", "/music/a.b.wav"},
                      PathRow{"ExtensionAlwaysLowerCase", "/music/track.MPG", true, "", ".wav", "/music/track.wav"},
                      PathRow{"SourceWithoutExtension", "/music/track", true, "", ".wav", "/music/track.wav"},
                      PathRow{"DotInFolderName", "/my.music/track", true, "", ".wav", "/my.music/track.wav"},
                      PathRow{"WavToOutputFolder", "/in/take.WAV", false, "/out", ".mp3", "/out/take.mp3"},
                      PathRow{"WavSameFolder", "/in/take.wav", true, "/out", ".mp3", "/in/take.mp3"}),
    ulvex::testing::RowName());

TEST(WavItemTest, ExtensionWavInAnyCaseOnly) {
    // Only a final ".wav" of the file name counts, in any letter case.
    for (const char* wav : {"/a/x.wav", "/a/x.WAV", "/a/x.Wav", "/a/y.x.wav"}) EXPECT_TRUE(isWavItem(wav)) << wav;
    // A folder named like a WAV, a longer extension, or ".wav" followed by another extension all
    // fail.
    for (const char* mpeg : {"/a/x.wave", "/a/x", "/a/x.mp3", "/a/x.MPG", "/a.wav/x", "/a/x.wav.mp2"})
        EXPECT_FALSE(isWavItem(mpeg)) << mpeg;
}

}  // namespace
}  // namespace ulvex
