// Damaged and oversized ID3v2 tags never stop a conversion: the audio comes out as from the same
// source without tags, and whatever the tag still gives is sound text.
#include "pellux_session.h"
#include "table_rows.h"
#include "tag_fixtures.h"
#include "tag_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace ulvex::testing {
namespace {

using fixtures::PelluxSession;
using fixtures::TempDir;

// One damaged-tag case; with expected empty, only the checks every row gets apply: both readers
// agree, each text is UTF-8 and within kMaxTextBytes.
struct DamagedRow {
    const char* name;
    std::function<std::string()> tag;  // put in front of the audio
    std::optional<Fields> expected;    // none: any fields, as long as they are sound
    friend void PrintTo(const DamagedRow& row, std::ostream* os) { *os << row.name; }
};

// A small ID3v2.3 tag whose layout the patches count on: a 10-byte tag header, then TIT2's id at
// offset 10, its size at 14, its flags at 18 and its encoding byte at 20.
std::string titleTag() {
    return id3v2Tag(3, {{"TIT2", latin1("Title")}, {"TPE1", latin1("Artist")}});
}

// The tag with bytes from `at` on replaced.
std::string patched(std::string tag, size_t at, const std::string& bytes) {
    // replace keeps the tag's length: it overwrites bytes.size() bytes starting at at, which must
    // lie inside the tag.
    return tag.replace(at, bytes.size(), bytes);
}

// APIC payload after latin1's encoding byte: a MIME type, its NUL, a picture type byte and an
// empty NUL-terminated description.
const std::string kPicture = "image/jpeg" + std::string(1, '\0') + "\x03" + std::string(1, '\0');

// Offsets 6, 14 and 20 hit the tag size, the first frame's size and the first frame's encoding
// byte; 0x7F in all four syncsafe bytes is the largest size a tag header can state.
const DamagedRow kDamagedRows[] = {
    {"SizeRunsPastTheEndOfTheFile", [] { return patched(titleTag(), 6, "\x7F\x7F\x7F\x7F"); }, Fields{}},
    {"FrameSizeRunsPastTheTag", [] { return patched(titleTag(), 14, "\x7F\xFF\xFF\xFF"); }, Fields{}},
    {"UnknownTextEncoding", [] { return patched(titleTag(), 20, "\x07"); }, Fields{{"IART", "Artist"}}},
    {"Utf16OfOddLength",
     [] {
         // A byte order mark followed by a single byte, one byte short of a UTF-16 code unit.
         return id3v2Tag(3, {{"TIT2", Id3Text{'\1',
                                              "\xFF\xFE"
                                              "A"}}});
     },
     std::nullopt},
    {"Utf16WithoutByteOrderMark",
     [] {
         return id3v2Tag(3, {{"TIT2", Id3Text{'\1', std::string("A\0B\0", 4)}}});
     },
     std::nullopt},
    {"Utf16LoneSurrogate",
     [] {
         return id3v2Tag(3, {{"TIT2", utf16(u"A\xD800")}});
     },
     std::nullopt},
    {"ThreeMegabyteTitle",
     [] {
         std::string title;
         // 1,500,000 two-byte é make 3,000,000 bytes; the expected title keeps 512 of them, 1024
         // bytes, cut between characters.
         for (int i = 0; i < 1500000; ++i) title += "é";
         return id3v2Tag(4, {{"TIT2", utf8(title)}});
     },
     Fields{{"INAM",
             [] {
                 std::string cut;
                 for (int i = 0; i < 512; ++i) cut += "é";
                 return cut;
             }()}}},
    {"TwentyMegabytesOfPadding",
     [] {
         // 20u << 20 is 20,971,520 bytes of padding after the frames, all counted in the tag size.
         return id3v2Tag(3, {{"TIT2", latin1("Title")}}, 20u << 20);
     },
     Fields{{"INAM", "Title"}}},
    {"FiveMegabytePicture",
     [] {
         // 5u << 20 is 5,242,880 bytes of image data before TIT2, so the title can only be found
         // after the picture frame is passed over.
         return id3v2Tag(3, {{"APIC", latin1(kPicture + std::string(5u << 20, '\xAB'))}, {"TIT2", latin1("Title")}});
     },
     Fields{{"INAM", "Title"}}},
};

class DamagedTagTest : public ::testing::TestWithParam<DamagedRow> {};

TEST_P(DamagedTagTest, AudioComesOutWhole) {
    const DamagedRow& row = GetParam();
    TempDir dir;
    const std::string source = dir.file("damaged.mp3");
    // The tag goes in front of the plain source's bytes, so the two sources differ only by the
    // tag.
    fixtures::writeBytes(source, row.tag() + fixtures::readBytes(plainMp3()));
    PelluxSession session;
    ASSERT_EQ(session.convert(plainMp3(), dir.file("plain.wav")), PELLUX_OK);
    ASSERT_EQ(session.convert(source, dir.file("damaged.wav")), PELLUX_OK);

    // Data chunks must match byte for byte: the damaged tag may neither shift nor eat audio.
    EXPECT_TRUE(wavData(dir.file("damaged.wav")) == wavData(dir.file("plain.wav")));
    EXPECT_TRUE(riffLayout(dir.file("damaged.wav")).sizeMatchesFile);
    const Fields fields = sndfileFields(dir.file("damaged.wav"));
    EXPECT_EQ(ffprobeFields(dir.file("damaged.wav")), fields);
    if (row.expected) {
        EXPECT_EQ(fields, *row.expected);
    }
    // Whatever fields survive must be valid UTF-8 and within kMaxTextBytes, whether or not the row
    // names them.
    for (const auto& [id, text] : fields) {
        EXPECT_TRUE(ulvex::tags::isUtf8(text)) << id;
        EXPECT_LE(text.size(), ulvex::tags::kMaxTextBytes) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedTagTest, ::testing::ValuesIn(kDamagedRows), ulvex::testing::RowName());

// A file that is nothing but an ID3v2 tag is refused as not MPEG, and no WAV appears.
TEST(DamagedTag, TagWithoutAudioMakesNoWav) {
    TempDir dir;
    fixtures::writeBytes(dir.file("tag.mp3"), titleTag());
    PelluxSession session;
    EXPECT_EQ(session.convert(dir.file("tag.mp3"), dir.file("tag.wav")), PELLUX_NOT_MPEG);
    EXPECT_FALSE(fixtures::exists(dir.file("tag.wav")));
}

}  // namespace
}  // namespace ulvex::testing
