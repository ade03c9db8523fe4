// WAV sources with LIST/INFO chunks, through the audio-file library: the MP3 starts with an ID3v2 tag
// holding the mapped fields (Latin-1 text where it can, UTF-16 elsewhere), which ffprobe and
// libsndfile read alike, and behind the tag lies exactly the MP3 of the same audio without fields.
#include "sndfile_lame_audio_file.h"
#include "table_rows.h"
#include "tag_fixtures.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ulvex::testing {
namespace {

using fixtures::TempDir;
using Info = std::vector<std::pair<std::string, std::string>>;

// Reads one WAV and writes one MP3 the way the batch does, at LAME's default format.
void encode(const std::string& wav, const std::string& mp3) {
    SndfileLameAudioFile reader;
    SndfileLameAudioFile writer;
    reader.OpenForReading(wav, 0, 1);
    writer.OpenForWriting(mp3, 0);
    writer.SetTags(reader.InfoTags());
    writer.SetInputFormat(reader.SampleRate(), reader.ChannelCount());
    for (std::vector<float> samples; !(samples = reader.ReadSamples(88200)).empty();) writer.WriteSamples(samples);
    reader.CloseAudio();
    writer.CloseAudio();
}

// The size of the ID3v2 tag an MP3 starts with; 0 without one.
size_t id3v2Size(const std::string& mp3) {
    if (mp3.size() < 10 || mp3.compare(0, 3, "ID3") != 0) return 0;
    size_t size = 0;
    for (size_t i = 6; i < 10; ++i) size = size << 7 | (static_cast<unsigned char>(mp3[i]) & 0x7F);
    return 10 + size;
}

// The text encoding byte of each frame of an ID3v2.3 tag.
std::map<std::string, int> frameEncodings(const std::string& mp3) {
    std::map<std::string, int> encodings;
    const size_t end = id3v2Size(mp3);
    for (size_t at = 10; at + 11 <= end && mp3[at] != '\0';) {
        size_t size = 0;
        for (size_t i = 4; i < 8; ++i) size = size << 8 | static_cast<unsigned char>(mp3[at + i]);
        encodings[mp3.substr(at, 4)] = mp3[at + 10];
        at += 10 + size;
    }
    return encodings;
}

struct InfoRow {
    const char* name;
    Info info;  // as stored in the WAV
    bool infoBeforeData;
    Fields expected;
    std::map<std::string, int> encodings;  // of some frames: 0 Latin-1, 1 UTF-16
    friend void PrintTo(const InfoRow& row, std::ostream* os) { *os << row.name; }
};

const InfoRow kInfoRows[] = {
    {"EveryFieldAfterTheData", everyFieldInfo(), false, everyField(), {{"TIT2", 0}, {"TYER", 0}, {"COMM", 0}}},
    {"InfoBeforeTheData", {{"INAM", "Title"}, {"IART", "Artist"}}, true, {{"INAM", "Title"}, {"IART", "Artist"}}, {}},
    {"Latin1TextStaysLatin1",
     {{"IART", "Björk"}, {"ICMT", "Jóga"}},
     false,
     {{"IART", "Björk"}, {"ICMT", "Jóga"}},
     {{"TPE1", 0}, {"COMM", 0}}},
    {"OtherTextInUtf16",
     {{"INAM", "東京"}, {"ICMT", "コメント"}},
     false,
     {{"INAM", "東京"}, {"ICMT", "コメント"}},
     {{"TIT2", 1}, {"COMM", 1}}},
    {"BeyondTheBasicPlane", {{"INAM", "Song 🎵"}}, false, {{"INAM", "Song 🎵"}}, {{"TIT2", 1}}},
    // Older programs wrote INFO text in the Windows code page.
    {"TextThatIsNotUtf8IsWindows1252", {{"IART", "Bj\xF6rk \x80"}}, false, {{"IART", "Björk €"}}, {{"TPE1", 1}}},
    {"FullDateGoesToTheTimestamp", {{"ICRD", "2004-05-06"}}, false, {{"ICRD", "2004-05-06"}}, {{"TDRC", 0}}},
    {"TrackOfTotal", {{"ITRK", "3/12"}}, false, {{"ITRK", "3/12"}}, {{"TRCK", 0}}},
    {"TrailingBlanksTrimmed", {{"INAM", "Title   "}}, false, {{"INAM", "Title"}}, {}},
    {"LongFieldCutOnACharacterBoundary",
     {{"INAM", "a" + repeated("é", 700)}},
     false,
     {{"INAM", "a" + repeated("é", 511)}},
     {}},
    // libsndfile leaves an INFO field of 2 KiB or more out, and what follows it.
    {"OversizedFieldLeftOutByLibsndfile",
     {{"IART", "Artist"}, {"INAM", std::string(5000, 'x')}},
     false,
     {{"IART", "Artist"}},
     {}},
    {"EmptyAndBlankFieldsGiveNoTag", {{"INAM", ""}, {"IART", "   "}}, false, {}, {}},
    {"ProgramNameAloneGivesNoTag", {{"ISFT", "Lavf59.27.100"}}, false, {}, {}},
    {"NoInfoGivesNoTag", {}, false, {}, {}},
};

class WavInfoTest : public ::testing::TestWithParam<InfoRow> {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempDir>();
        fixtures::makeMusic(folder_->file("music.wav"), 44100, 2, 1.0);
        pcm_ = fixtures::readWav(folder_->file("music.wav"));
        writeWavWithInfo(folder_->file("plain.wav"), pcm_, {});
        encode(folder_->file("plain.wav"), folder_->file("plain.mp3"));
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static inline std::unique_ptr<TempDir> folder_;
    static inline fixtures::Pcm pcm_;
    TempDir dir;
};

TEST_P(WavInfoTest, Mp3StartsWithTheFieldsBeforeTheSameAudio) {
    const InfoRow& row = GetParam();
    const std::string wav = dir.file("tagged.wav");
    const std::string mp3 = dir.file("tagged.mp3");
    writeWavWithInfo(wav, pcm_, row.info, row.infoBeforeData);
    encode(wav, mp3);

    EXPECT_EQ(ffprobeFields(mp3), row.expected);
    EXPECT_EQ(sndfileFields(mp3), row.expected);
    const std::string bytes = fixtures::readBytes(mp3);
    EXPECT_EQ(id3v2Size(bytes) > 0, !row.expected.empty());
    const std::map<std::string, int> encodings = frameEncodings(bytes);
    for (const auto& [frame, encoding] : row.encodings) {
        ASSERT_EQ(encodings.count(frame), 1u) << frame;
        EXPECT_EQ(encodings.at(frame), encoding) << frame;
    }
    // The info frame was completed behind the tag: the rest is the MP3 without fields, byte for byte.
    EXPECT_TRUE(bytes.substr(id3v2Size(bytes)) == fixtures::readBytes(folder_->file("plain.mp3")));
}

INSTANTIATE_TEST_SUITE_P(Rows, WavInfoTest, ::testing::ValuesIn(kInfoRows), ulvex::testing::RowName());

TEST(WavInfo, SourceWithoutSamplesGivesATaggedMp3WithoutAudio) {
    TempDir dir;
    writeWavWithInfo(dir.file("empty.wav"), fixtures::Pcm{44100, 2, {}}, {{"INAM", "Silence"}});
    encode(dir.file("empty.wav"), dir.file("empty.mp3"));
    // ffprobe opens no MP3 without audio frames; libsndfile does.
    EXPECT_EQ(sndfileFields(dir.file("empty.mp3")), (Fields{{"INAM", "Silence"}}));
}

}  // namespace
}  // namespace ulvex::testing
