// Real MPEG files that other projects made (ID3v1 only, ID3v2.2/2.3/2.4, UTF-16 text, APE and
// Lyrics3 tags, broken frames, tags at the end): each converts as before, with the audio the
// reference decoder gives, and its WAV carries the text its ID3 tags hold.
#include "pellux_session.h"
#include "tag_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <ostream>

namespace ulvex::testing {
namespace {

using fixtures::PelluxSession;
using fixtures::TempDir;

// One corpus file and the text its WAV must carry; PrintTo makes gtest show the file path instead
// of the struct's raw bytes when it names a failing case.
struct CorpusRow {
    // Path relative to the corpus's mpeg folder, joined to it when the test builds the source
    // path.
    const char* file;
    std::optional<Fields> expected;  // none: the file holds no audio that libmpg123 can give
    friend void PrintTo(const CorpusRow& row, std::ostream* os) { *os << row.file; }
};

// Where ffprobe reads the same files differently, it merges what these rows keep apart: it lets
// ID3v1 fill in beside ID3v2 (silence-44-s: artist "piman") and joins TYER with TDAT
// (lots-of-id3text: "2014-04-25").
const CorpusRow kCorpusRows[] = {
    {"mpg123-tests/lots-of-id3text.mp3", Fields{{"IART", "Partition 36"},
                                                {"ICMT", "Creative Commons 3.0 Attribute-NonCommercial-ShareAlike"},
                                                {"ICOP", "Copyright (C) 2014 Alexa Jones-Gonzales"},
                                                {"ICRD", "2014"},
                                                {"IGNR", "Electronic"},
                                                {"INAM", "Colorado"},
                                                {"IPRD", "Waveforms"},
                                                {"ITRK", "13/13"}}},
    // ID3v2.3 in UTF-16; the comment is one that ffprobe cannot read.
    {"mpg123-tests/sweep.mp3", Fields{{"IART", "Dä mäintääner du tout les jours"},
                                      {"ICMT", "I got some ｗｉｄｅ chars."},
                                      {"ICRD", "2020"},
                                      {"IGNR", "Noise"},
                                      {"INAM", "mpg123 test sweep"},
                                      {"IPRD", "The Greatest\nTest Suite"}}},
    // ID3v2.3 with frames of an unknown kind.
    {"mutagen-testdata/97-unknown-23-update.mp3",
     Fields{{"IART",
             "aaaaaaaaaaaaaaaaaaaaaaa vvvvvvvvvvvvvvvvveeeeeerrrrrrrrrrrrrrrryyyyyyyyyyyyy "
             "loooooooooooooooooooooooooooooonnnnnnggggggggggggg artist name"},
            {"INAM",
             "aaaaaaaaaaaaaaaaaaaaaaa vvvvvvvvvvvvvvvvveeeeeerrrrrrrrrrrrrrrryyyyyyyyyyyyy "
             "loooooooooooooooooooooooooooooonnnnnnggggggggggggg "
             "ttttttttttttttttiiiiiiiiiiiiiittttttttttllllllllllllllleeeeeeeeeeeeeeeeeee"}}},
    // ID3v2.4 beside APEv2 and Lyrics3v2; the title's trailing blanks go, genre 35 is named.
    {"mutagen-testdata/apev2-lyricsv2.mp3", Fields{{"IART", "Auth"}, {"IGNR", "House"}, {"INAM", "A song"}}},
    // ID3v2.4 at the end of the file, found once the audio is read.
    {"mutagen-testdata/audacious-trailing-id32-apev2.mp3", Fields{{"IART", "dsdgsg"},
                                                                  {"ICMT", "safdsaf"},
                                                                  {"ICRD", "2009"},
                                                                  {"IGNR", "blub"},
                                                                  {"INAM", "safdsaf"},
                                                                  {"IPRD", "safdsa"},
                                                                  {"ITRK", "42"}}},
    {"mutagen-testdata/audacious-trailing-id32-id31.mp3", Fields{{"IART", "piman"},
                                                                 {"ICMT", "safsdf"},
                                                                 {"ICRD", "2004"},
                                                                 {"IGNR", "Silence"},
                                                                 {"INAM", "Silence"},
                                                                 {"IPRD", "Quod Libet Test Data"},
                                                                 {"ITRK", "2"}}},
    {"mutagen-testdata/bad-POPM-frame.mp3", std::nullopt},
    // The year frame holds no year: it stays out.
    {"mutagen-testdata/bad-TYER-frame.mp3",
     Fields{{"INAM", "This track has an invalid TYER frame, that used to be able to break Mutagen"}}},
    {"mutagen-testdata/bad-xing.mp3",
     Fields{{"IART", "Ito Kazunori"},
            {"ICMT", "Furukawa Toshio, Tominaga Miina, Ikemizu Michihiro, Gouri Daisuke"},
            {"ICRD", "1992"},
            {"IGNR", "Anime"},
            {"INAM", "09-28-2001"},
            {"IPRD", "Patlabor CD Box Deluxe Disc 3"},
            {"ITRK", "12"}}},
    {"mutagen-testdata/emptyfile.mp3", std::nullopt},
    // ID3v2.4 beside ID3v1: only ID3v2 counts; iTunes' own comments stay out.
    {"mutagen-testdata/id3v1v2-combined.mp3", Fields{{"IART", "Anais Mitchell"},
                                                     {"ICMT", "Waterbug Records, www.anaismitchell.com"},
                                                     {"ICRD", "2004"},
                                                     {"INAM", "cosmic american"},
                                                     {"ITRK", "3/11"}}},
    {"mutagen-testdata/id3v22-test.mp3", Fields{{"IART", "Anais Mitchell"},
                                                {"ICMT", "Waterbug Records, www.anaismitchell.com"},
                                                {"ICRD", "2004"},
                                                {"INAM", "cosmic american"},
                                                {"IPRD", "Hymns for the Exiled"},
                                                {"ITRK", "3/11"}}},
    {"mutagen-testdata/lame-peak.mp3", Fields{}},
    {"mutagen-testdata/lame.mp3", Fields{}},
    {"mutagen-testdata/lame397v9short.mp3", std::nullopt},
    {"mutagen-testdata/no-tags.mp3", Fields{}},
    {"mutagen-testdata/silence-44-s-mpeg2.mp3", Fields{}},
    {"mutagen-testdata/silence-44-s-mpeg25.mp3", Fields{}},
    // ID3v1.1 only: track in the comment's last byte, genre 50.
    {"mutagen-testdata/silence-44-s-v1.mp3", Fields{{"IART", "piman"},
                                                    {"ICRD", "2004"},
                                                    {"IGNR", "Darkwave"},
                                                    {"INAM", "Silence"},
                                                    {"IPRD", "Quod Libet Test Data"},
                                                    {"ITRK", "2"}}},
    {"mutagen-testdata/silence-44-s.mp3", Fields{{"IART", "jzig"},
                                                 {"ICRD", "2004"},
                                                 {"IGNR", "Silence"},
                                                 {"INAM", "Silence"},
                                                 {"IPRD", "Quod Libet Test Data"},
                                                 {"ITRK", "02/10"}}},
    {"mutagen-testdata/too-short.mp3", std::nullopt},
    // ID3v2.3 with empty frames; genre "(3)Dance".
    {"mutagen-testdata/vbri.mp3", Fields{{"IART", "Basshunter"},
                                         {"ICMT", "Ripped by THSLIVE"},
                                         {"ICRD", "2007"},
                                         {"IGNR", "Dance"},
                                         {"INAM", "I Can Walk On Water I Can Fly"},
                                         {"IPRD", "I Can Walk On Water I Can Fly"},
                                         {"ITRK", "01"}}},
    {"mutagen-testdata/xing.mp3", Fields{}},
};

// Fixture without state: each row of kCorpusRows runs the same test body, which reads its row
// through GetParam.
class CorpusTagsTest : public ::testing::TestWithParam<CorpusRow> {};

TEST_P(CorpusTagsTest, ConvertsWithItsAudioAndItsText) {
    // An empty corpus path skips the row rather than failing it.
    const std::string corpus = fixtures::corpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no test corpus";
    const CorpusRow& row = GetParam();
    const std::string source = corpus + "/mpeg/" + row.file;
    TempDir dir;
    const std::string wav = dir.file("out.wav");
    PelluxSession session;
    // convert runs the whole conversion and returns a PELLUX_ status code; the branches below
    // split on the row, not on this code.
    const int32_t result = session.convert(source, wav);
    // The four rows holding std::nullopt (bad-POPM-frame, emptyfile, lame397v9short, too-short)
    // take this branch.
    if (!row.expected) {
        // Without audio there is nothing to convert, tags or not.
        EXPECT_EQ(result, PELLUX_NOT_MPEG);
        // A refused source must not leave even an empty or partial WAV at the output path.
        EXPECT_FALSE(fixtures::exists(wav));
        return;
    }
    // ASSERT rather than EXPECT: every check after this reads the WAV, so a failed conversion
    // stops the row here.
    ASSERT_EQ(result, PELLUX_OK);
    // Both readers must match the row exactly, so a missing field, an extra field or different
    // text each fail; a Fields{} row demands no text at all.
    EXPECT_EQ(sndfileFields(wav), *row.expected);
    EXPECT_EQ(ffprobeFields(wav), *row.expected);
    // The RIFF size must equal the file length minus 8, as riffLayout computes it.
    EXPECT_TRUE(riffLayout(wav).sizeMatchesFile);

    // Decodes the same source into reference.wav in the same temporary folder and returns its PCM,
    // which the loop compares sample by sample.
    const fixtures::Pcm reference = fixtures::mpg123Reference(source, dir.file("reference.wav"));
    const fixtures::Pcm ours = fixtures::readWav(wav);
    // Equal counts come first so the loop can index both vectors with one i; a decoder that drops
    // or adds a frame fails here rather than inside the loop.
    ASSERT_EQ(ours.samples.size(), reference.samples.size());
    // Each sample may differ from the reference by at most 1; ASSERT_LE stops at the first larger
    // difference and reports its index instead of one failure per sample.
    for (size_t i = 0; i < ours.samples.size(); ++i)
        ASSERT_LE(std::abs(ours.samples[i] - reference.samples[i]), 1) << "at sample " << i;
}

// Test names come from the file path, with each character other than a letter or digit turned into
// '_', since gtest takes only those in parameter names: "mutagen-testdata/no-tags.mp3" becomes
// "mutagen_testdata_no_tags_mp3".
INSTANTIATE_TEST_SUITE_P(Files, CorpusTagsTest, ::testing::ValuesIn(kCorpusRows),
                         [](const ::testing::TestParamInfo<CorpusRow>& row) {
                             std::string name = row.param.file;
                             // The lambda takes unsigned char because std::isalnum on a negative
                             // char value is undefined, and paths may hold bytes above 0x7F.
                             std::replace_if(
                                 name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// mpg123's own expected text for the ID3 fields of sweep.mp3 (artist, title, album, comment).
Fields mpg123ExpectedText(const std::string& path) {
    // Maps the file's section names to the INFO ids the WAV uses; at throws std::out_of_range on
    // any other name, which fails the test.
    const std::map<std::string, std::string> infoIds{
        {"artist", "IART"}, {"title", "INAM"}, {"album", "IPRD"}, {"comment", "ICMT"}};
    const std::string text = fixtures::readBytes(path);
    Fields fields;
    // The first section starts at the first "=== "; later ones are only found at a line start, so
    // "=== " inside a value does not open a section.
    for (size_t at = text.find("=== "); at != std::string::npos; at = text.find("\n=== ", at + 1)) {
        // For every section after the first, at points at the newline, so the marker is searched
        // again to land just past it.
        const size_t nameStart = text.find("=== ", at) + 4;
        const std::string name = text.substr(nameStart, text.find(" ===", nameStart) - nameStart);
        // The value starts after "Value: ", which is 7 characters long.
        const size_t valueStart = text.find("Value: ", nameStart) + 7;
        // A blank line ends the value, so a value over several lines stays whole; the last
        // section, with no blank line after it, runs to the end less trailing newlines. Example:
        // "=== title ===\nValue: X\n" yields INAM = "X".
        size_t valueEnd = text.find("\n\n", valueStart);
        if (valueEnd == std::string::npos) valueEnd = text.find_last_not_of('\n') + 1;
        fields[infoIds.at(name)] = text.substr(valueStart, valueEnd - valueStart);
    }
    return fields;
}

// sweep.mp3's WAV must carry, in both readers, the text the corpus's own text file gives for the
// same file.
TEST(CorpusTags, SweepCarriesTheTextMpg123Expects) {
    const std::string corpus = fixtures::corpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no test corpus";
    const Fields expected = mpg123ExpectedText(corpus + "/mpeg/mpg123-tests/plain_id3.txt");
    // Exactly four sections are expected; a parse that finds fewer or more stops the test before
    // any conversion.
    ASSERT_EQ(expected.size(), 4u);
    TempDir dir;
    PelluxSession session;
    ASSERT_EQ(session.convert(corpus + "/mpeg/mpg123-tests/sweep.mp3", dir.file("sweep.wav")), PELLUX_OK);
    // read.at throws if a reader lacks a field, failing the test; fields the WAV has beyond these
    // four are not checked here, since the parameterized sweep.mp3 row compares them all.
    for (const Fields& read : {sndfileFields(dir.file("sweep.wav")), ffprobeFields(dir.file("sweep.wav"))})
        for (const auto& [id, text] : expected) EXPECT_EQ(read.at(id), text) << id;
}

}  // namespace
}  // namespace ulvex::testing
