// Round trips through the real batch keep every mapped field: MP3 -> WAV -> MP3 -> WAV.
#include "table_rows.h"
#include "tag_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace ulvex::testing {
namespace {

using fixtures::TempDir;

// One case of the table; its name becomes the test's name through RowName.
struct RoundTripRow {
    const char* name;
    std::string tag;  // in front of the source MP3's audio
    Fields expected;
    // Makes gtest print only the row's name for a failing case.
    friend void PrintTo(const RoundTripRow& row, std::ostream* os) { *os << row.name; }
};

// EmptyField expects the empty TPE1 to produce no IART at all, and NumericGenre expects "(17)" to
// arrive as "Rock".
const RoundTripRow kRoundTripRows[] = {
    {"Ascii", everyFieldId3v23Tag(), everyField()},
    {"Latin1",
     id3v2Tag(3, {{"TPE1", latin1("Bj\xF6rk")}, {"TIT2", latin1("J\xF3ga")}}),
     {{"IART", "Björk"}, {"INAM", "Jóga"}}},
    {"Cjk",
     id3v2Tag(3, {{"TIT2", utf16(u"東京")}, {"TALB", utf16(u"東京事変")}, {"COMM", utf16(u"コメント")}}),
     {{"INAM", "東京"}, {"IPRD", "東京事変"}, {"ICMT", "コメント"}}},
    {"EmptyField", id3v2Tag(3, {{"TIT2", latin1("Title")}, {"TPE1", latin1("")}}), {{"INAM", "Title"}}},
    {"TrackOfTotal", id3v2Tag(3, {{"TRCK", latin1("3/12")}}), {{"ITRK", "3/12"}}},
    {"NumericGenre", id3v2Tag(3, {{"TCON", latin1("(17)")}}), {{"IGNR", "Rock"}}},
    {"DateId3v24",
     id3v2Tag(4, {{"TDRC", utf8("2004-05-06")}, {"TIT2", utf8("Ünïcödé")}}),
     {{"ICRD", "2004-05-06"}, {"INAM", "Ünïcödé"}}},
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripRow> {};

TEST_P(RoundTripTest, EveryMappedFieldSurvives) {
    const RoundTripRow& row = GetParam();
    TempDir dir;
    // One output folder for each conversion of the chain.
    for (const char* folder : {"wav", "mp3", "again"}) std::filesystem::create_directory(dir.file(folder));
    const std::string source = dir.file("song.mp3");
    // The row's tag goes in front of the plain MP3's bytes.
    fixtures::writeBytes(source, row.tag + fixtures::readBytes(plainMp3()));

    // An empty result is required before the WAV is inspected.
    ASSERT_EQ(convertWithBatch({source}, dir.file("wav")), std::vector<std::string>{});
    const std::string wav = dir.file("wav/song.wav");
    // libsndfile and ffprobe must both read exactly the expected fields.
    EXPECT_EQ(sndfileFields(wav), row.expected);
    EXPECT_EQ(ffprobeFields(wav), row.expected);

    ASSERT_EQ(convertWithBatch({wav}, dir.file("mp3")), std::vector<std::string>{});
    const std::string mp3 = dir.file("mp3/song.mp3");
    EXPECT_EQ(ffprobeFields(mp3), row.expected);
    EXPECT_EQ(sndfileFields(mp3), row.expected);

    // The third conversion checks that the fields survive the written MP3 again.
    ASSERT_EQ(convertWithBatch({mp3}, dir.file("again")), std::vector<std::string>{});
    EXPECT_EQ(sndfileFields(dir.file("again/song.wav")), row.expected);
}

// Each row runs as its own named test.
INSTANTIATE_TEST_SUITE_P(Rows, RoundTripTest, ::testing::ValuesIn(kRoundTripRows), ulvex::testing::RowName());

}  // namespace
}  // namespace ulvex::testing
