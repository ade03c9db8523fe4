// MPEG sources with ID3 tags built byte by byte, through the decoder library: the WAV carries the
// mapped text fields in a LIST/INFO chunk after the data, which libsndfile and ffprobe read alike,
// and its audio is that of the same source without tags.
#include "pellux_session.h"
#include "table_rows.h"
#include "tag_fixtures.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <thread>

namespace ulvex::testing {
namespace {

using fixtures::PelluxSession;
using fixtures::TempDir;

// A source built as front + plain MP3 + back, with the INFO fields its WAV must carry.
struct TaggedRow {
    const char* name;
    std::string front;  // before the audio
    std::string back;   // after it
    Fields expected;
    friend void PrintTo(const TaggedRow& row, std::ostream* os) { *os << row.name; }
};

// ID3v2 tags go in front and ID3v1 at the back; encoding byte 2 in Utf16BigEndianId3v24 is
// ID3v2.4's big-endian UTF-16 without byte order mark, and the Latin-1 bytes \xF3 and \xF6 must
// come out as UTF-8 ó and ö.
const TaggedRow kTaggedRows[] = {
    {"EveryFieldId3v23Latin1", everyFieldId3v23Tag(), "", everyField()},
    {"Latin1Text",
     id3v2Tag(3, {{"TIT2", latin1("J\xF3ga")}, {"TPE1", latin1("Bj\xF6rk")}}),
     "",
     {{"INAM", "Jóga"}, {"IART", "Björk"}}},
    {"Utf16Text",
     id3v2Tag(3, {{"TIT2", utf16(u"東京")}, {"TPE1", utf16(u"Björk")}, {"COMM", utf16(u"コメント")}}),
     "",
     {{"INAM", "東京"}, {"IART", "Björk"}, {"ICMT", "コメント"}}},
    {"Utf16BigEndianId3v24",
     id3v2Tag(4, {{"TIT2", Id3Text{'\2', std::string("\x67\x71\x4E\xAC", 4)}}}),
     "",
     {{"INAM", "東京"}}},
    {"Utf8TextAndDateId3v24",
     id3v2Tag(4, {{"TIT2", utf8("東京")}, {"TDRC", utf8("2004-05-06")}}),
     "",
     {{"INAM", "東京"}, {"ICRD", "2004-05-06"}}},
    {"EmptyAndBlankFieldsStayOut",
     id3v2Tag(3, {{"TIT2", latin1("Title")}, {"TPE1", latin1("")}, {"TALB", latin1("   ")}}),
     "",
     {{"INAM", "Title"}}},
    {"TrailingNulsAndBlanksTrimmed",
     id3v2Tag(3, {{"TIT2", latin1(std::string("Song  \0\0", 8))}}),
     "",
     {{"INAM", "Song"}}},
    {"TrackOfTotal", id3v2Tag(3, {{"TRCK", latin1("3/12")}}), "", {{"ITRK", "3/12"}}},
    {"GenreReference", id3v2Tag(3, {{"TCON", latin1("(17)")}}), "", {{"IGNR", "Rock"}}},
    {"GenreNumber", id3v2Tag(4, {{"TCON", utf8("17")}}), "", {{"IGNR", "Rock"}}},
    {"GenreReferenceRefined", id3v2Tag(3, {{"TCON", latin1("(4)Eurodisco")}}), "", {{"IGNR", "Eurodisco"}}},
    {"SeveralValuesId3v24", id3v2Tag(4, {{"TPE1", utf8(std::string("A\0B", 3))}}), "", {{"IART", "A; B"}}},
    {"YearFrameWithoutAYearIsSkipped",
     id3v2Tag(3, {{"TIT2", latin1("T")}, {"TYER", latin1("\xFE\xFF")}}),
     "",
     {{"INAM", "T"}}},
    {"FullDateBeforeYear",
     id3v2Tag(3, {{"TYER", latin1("2004")}, {"TDRC", latin1("2004-05-06")}}),
     "",
     {{"ICRD", "2004-05-06"}}},
    {"LongFieldCutOnACharacterBoundary",
     id3v2Tag(4, {{"TIT2", utf8("a" + repeated("é", 600))}}),
     "",
     {{"INAM", "a" + repeated("é", 511)}}},
    {"Id3v1Only",
     "",
     id3v1Tag("Silence", "Bj\xF6rk", "Album", "1997", "A comment", 3, 13),
     {{"INAM", "Silence"},
      {"IART", "Björk"},
      {"IPRD", "Album"},
      {"ICRD", "1997"},
      {"ITRK", "3"},
      {"IGNR", "Pop"},
      {"ICMT", "A comment"}}},
    {"Id3v1WithoutYearTrackOrGenre", "", id3v1Tag("T", "", "", "", "", 0, 255), {{"INAM", "T"}}},
    {"Id3v2BeforeId3v1",
     id3v2Tag(3, {{"TIT2", latin1("New")}}),
     id3v1Tag("Old", "Old Artist", "", "", "", 0, 255),
     {{"INAM", "New"}}},
    {"Id3v1WhenId3v2HasNoField",
     id3v2Tag(3, {{"TSSE", latin1("Encoder")}}),
     id3v1Tag("Old", "", "", "", "", 0, 255),
     {{"INAM", "Old"}}},
    {"NoMappedField", id3v2Tag(3, {{"TSSE", latin1("Encoder")}, {"TLEN", latin1("1000")}}), "", {}},
    {"NoTags", "", "", {}},
};

// Builds the tagged source and converts it and the plain MP3 with one session, leaving both WAVs
// in dir.
class TaggedMpegTest : public ::testing::TestWithParam<TaggedRow> {
protected:
    // The WAV of a source with these tags; the plain source's WAV beside it.
    void convert(const TaggedRow& row) {
        const std::string plain = fixtures::readBytes(plainMp3());
        // Front tag, then the plain MP3's bytes unchanged, then the back tag.
        fixtures::writeBytes(dir.file("tagged.mp3"), row.front + plain + row.back);
        // An ASSERT failing here only returns from convert; gtest still runs the rest of the
        // calling test, which then fails on the missing WAVs.
        ASSERT_EQ(session.convert(dir.file("tagged.mp3"), wav), PELLUX_OK);
        ASSERT_EQ(session.convert(plainMp3(), plainWav), PELLUX_OK);
    }

    // dir is declared before wav and plainWav because members are built in declaration order and
    // both paths call dir.file.
    TempDir dir;
    PelluxSession session;
    const std::string wav = dir.file("tagged.wav");
    const std::string plainWav = dir.file("plain.wav");
};

TEST_P(TaggedMpegTest, WavCarriesTheFieldsAfterTheSameAudio) {
    const TaggedRow& row = GetParam();
    convert(row);
    EXPECT_EQ(sndfileFields(wav), row.expected);
    EXPECT_EQ(ffprobeFields(wav), row.expected);
    // The audio must be the plain source's, byte for byte, whatever the tags hold.
    EXPECT_TRUE(wavData(wav) == wavData(plainWav));
    const RiffLayout layout = riffLayout(wav);
    EXPECT_TRUE(layout.sizeMatchesFile);
    // A row without fields must give the same file as the plain source: no empty LIST chunk, no
    // changed RIFF size.
    if (row.expected.empty()) {
        // Byte for byte the WAV of a source without tags.
        EXPECT_TRUE(fixtures::readBytes(wav) == fixtures::readBytes(plainWav));
    } else {
        // The LIST chunk follows data, so the audio starts where it does in a plain WAV.
        EXPECT_EQ(layout.chunks, (std::vector<std::string>{"fmt ", "data", "LIST"}));
        // The canonical header of the plain WAV; only the RIFF size grows by the LIST chunk.
        std::string header = fixtures::readBytes(wav).substr(0, 44);
        const std::string plainHeader = fixtures::readBytes(plainWav).substr(0, 44);
        // Bytes 4 to 7 hold the RIFF size; copying the plain one in lets the rest of the 44-byte
        // header be compared whole.
        header.replace(4, 4, plainHeader, 4, 4);
        EXPECT_EQ(header, plainHeader);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TaggedMpegTest, ::testing::ValuesIn(kTaggedRows), ulvex::testing::RowName());

// libsndfile reports the converter's name as SF_STR_SOFTWARE; kReaderNames has no entry for it, so
// sndfileFields never returns it and the row tests are unaffected.
TEST(TaggedMpeg, WavNamesTheConverterBesideTheFields) {
    TempDir dir;
    fixtures::writeBytes(dir.file("tagged.mp3"),
                         id3v2Tag(3, {{"TIT2", latin1("Title")}}) + fixtures::readBytes(plainMp3()));
    PelluxSession session;
    ASSERT_EQ(session.convert(dir.file("tagged.mp3"), dir.file("tagged.wav")), PELLUX_OK);
    SF_INFO info{};
    SNDFILE* file = sf_open(dir.file("tagged.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    // sf_get_string gives null when the string is absent; EXPECT_STREQ treats null as differing,
    // so a missing name fails without a crash.
    const char* software = sf_get_string(file, SF_STR_SOFTWARE);
    EXPECT_STREQ(software, "Ulvex Converter");
    sf_close(file);
}

// Eight fields of 1005 bytes each, "2004 " and 1000 copies of the id's second letter: "INAM" gets
// "2004 NNN…".
const Fields kLongFields = [] {
    Fields fields;
    for (const char* id : {"INAM", "IART", "IPRD", "ICRD", "ITRK", "IGNR", "ICMT", "ICOP"})
        fields[id] = "2004 " + std::string(1000, id[1]);
    return fields;
}();

// One ID3v2.3 frame per field of kLongFields, in the map's key order; frames.at throws for an id
// without a frame.
std::string longFieldsTag() {
    const std::map<std::string, std::string> frames{{"INAM", "TIT2"}, {"IART", "TPE1"}, {"IPRD", "TALB"},
                                                    {"ICRD", "TYER"}, {"ITRK", "TRCK"}, {"IGNR", "TCON"},
                                                    {"ICMT", "COMM"}, {"ICOP", "TCOP"}};
    std::vector<Id3Frame> tag;
    for (const auto& [id, text] : kLongFields) tag.push_back({frames.at(id), latin1(text)});
    return id3v2Tag(3, tag);
}

// A stopped conversion leaves a complete WAV, fields included.
TEST(TaggedMpeg, CancelledWavKeepsTheFields) {
    TempDir dir;
    fixtures::makeMusic(dir.file("second.wav"), 44100, 2, 1.0);
    // -t leaves out lame's tag frame, so the 120 copies below join as one run of plain audio
    // frames.
    ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-t", "-b", "128", dir.file("second.wav"), dir.file("second.mp3")}));
    std::string source = longFieldsTag();
    // 120 one-second copies make about two minutes of audio, long enough for the cancel to land
    // mid-decode.
    for (int i = 0; i < 120; ++i) source += fixtures::readBytes(dir.file("second.mp3"));
    fixtures::writeBytes(dir.file("long.mp3"), source);

    PelluxSession session;
    const std::string wav = dir.file("long.wav");
    // Open and Decode start the work that Cancel stops below; the wait polls until the WAV on disk
    // passes 1,000,000 bytes.
    ASSERT_EQ(Open(session.handle, wav.c_str(), 0, 0), PELLUX_OK);
    ASSERT_EQ(Decode(session.handle, dir.file("long.mp3").c_str(), 1.0f), PELLUX_OK);
    ASSERT_TRUE(
        testing::waitUntil([&] { return std::filesystem::exists(wav) && std::filesystem::file_size(wav) >= 1000000; }));
    EXPECT_EQ(Cancel(session.handle), PELLUX_OK);
    EXPECT_EQ(Close(session.handle), PELLUX_OK);

    const RiffLayout layout = riffLayout(wav);
    EXPECT_TRUE(layout.sizeMatchesFile);
    EXPECT_EQ(layout.chunks, (std::vector<std::string>{"fmt ", "data", "LIST"}));
    // A full decode gives 120 × 44100 frames × 4 bytes (two 16-bit channels) = 21,168,000 bytes;
    // less shows the cancel cut the audio short.
    EXPECT_LT(wavData(wav).size(), 120u * 44100u * 4u);
    // The LIST chunk is still written after a cancel, with each long field whole.
    EXPECT_EQ(sndfileFields(wav), kLongFields);
}

// A disk that fills up just at the fields costs them, not the audio: the WAV is the one of the
// source without tags.
TEST(TaggedMpeg, DiskFullAtTheFieldsLeavesTheWavWithoutThem) {
    TempDir dir;
    PelluxSession session;
    ASSERT_EQ(session.convert(plainMp3(), dir.file("plain.wav")), PELLUX_OK);
    const auto wavBytes = std::filesystem::file_size(dir.file("plain.wav"));
    fixtures::writeBytes(dir.file("tagged.mp3"), longFieldsTag() + fixtures::readBytes(plainMp3()));
    const std::string mount = dir.file("small");
    mkdir(mount.c_str(), 0700);
    // Whole pages for the audio, less than a page left for the fields.
    const std::string size = "size=" + std::to_string((wavBytes + 4095) / 4096 * 4096);
    // Mounting needs privileges the test may lack, so a failure skips rather than fails.
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, size.c_str()) != 0) GTEST_SKIP() << "cannot mount a small tmpfs";
    EXPECT_EQ(session.convert(dir.file("tagged.mp3"), mount + "/tagged.wav"), PELLUX_OK);
    // The WAV on the full disk must equal the plain WAV byte for byte: no LIST chunk and a RIFF
    // size that leaves it out.
    EXPECT_TRUE(fixtures::readBytes(mount + "/tagged.wav") == fixtures::readBytes(dir.file("plain.wav")));
    umount(mount.c_str());
}

// ID3v1 genre numbers become the names FFmpeg gives them, across the original list and Winamp's
// extensions (133 is named by its later name, where FFmpeg keeps the first).
class GenreNumberTest : public ::testing::TestWithParam<int> {};

// ffprobe reads the genre from the tagged MP3 itself, so the expected name is FFmpeg's own for
// that number; exactly one IGNR must be there, and the WAV must carry that same name.
TEST_P(GenreNumberTest, IsNamedAsFfprobeNamesIt) {
    TempDir dir;
    const std::string source = dir.file("genre.mp3");
    fixtures::writeBytes(source, id3v2Tag(3, {{"TCON", latin1("(" + std::to_string(GetParam()) + ")")}}) +
                                     fixtures::readBytes(plainMp3()));
    PelluxSession session;
    ASSERT_EQ(session.convert(source, dir.file("genre.wav")), PELLUX_OK);
    const Fields named = ffprobeFields(source);
    ASSERT_EQ(named.count("IGNR"), 1u);
    EXPECT_EQ(sndfileFields(dir.file("genre.wav")), named);
}

// 79 and 80 straddle the end of the original 80 ID3v1 genres; the rest reach up through the
// extended numbers to 191.
INSTANTIATE_TEST_SUITE_P(Numbers, GenreNumberTest, ::testing::Values(0, 17, 40, 79, 80, 125, 126, 147, 148, 191));

}  // namespace
}  // namespace ulvex::testing
