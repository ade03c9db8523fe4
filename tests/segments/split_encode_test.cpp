// WAV to MP3 in segments: the same bytes on any number of threads, one valid stream whose gapless
// length is the source's, and about the size of the unsplit encode.
#include "lame_writer.h"
#include "mp3_frame.h"
#include "sndfile_reader.h"
#include "split_fixtures.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ulvex::fixtures {
namespace {

LameMp3Format::Settings cbr(int32_t kbps) {
    LameMp3Format::Settings settings;
    settings.bitrate = kbps;
    return settings;
}

LameMp3Format::Settings preset(int16_t number) {
    LameMp3Format::Settings settings;
    settings.preset = number;
    return settings;
}

// The file writer's MP3 of a WAV: the unsplit encode.
void writeWhole(const std::string& wav, const std::string& mp3, const LameMp3Format::Settings& settings,
                const tags::TagMap& tags = {}) {
    SndfileReader reader;
    reader.open(wav);
    LameWriter writer;
    writer.open(mp3, settings);
    writer.setInput(reader.rate(), reader.channels());
    writer.setTags(tags);
    for (std::vector<float> block = reader.read(1 << 15); !block.empty(); block = reader.read(1 << 15))
        writer.write(block);
    writer.close();
}

struct EncodeRow {
    const char* name;
    int rate;
    int channels;
    double seconds;  // none of them a whole number of frames
    LameMp3Format::Settings settings;
    double sizeTolerance;  // of the unsplit encode's size
};

class SplitEncode : public ::testing::TestWithParam<EncodeRow> {};

const EncodeRow kRows[] = {
    {"Cbr128Stereo44k", 44100, 2, 4.3337, cbr(128), 0.005},
    {"Cbr320Mono48k", 48000, 1, 3.1111, preset(4), 0.005},
    {"Cbr96Stereo32k", 32000, 2, 3.7013, cbr(96), 0.005},
    {"StandardVbrStereo44k", 44100, 2, 4.0101, preset(2), 0.02},
    {"MediumVbrMono44k", 44100, 1, 3.5555, preset(1), 0.02},
    {"ExtremeVbrStereo48k", 48000, 2, 3.2222, preset(3), 0.02},
    {"StandardVbrMono32k", 32000, 1, 3.0303, preset(2), 0.02},
};

TEST_P(SplitEncode, GivesTheSameBytesOnOneThreadAndOnThree) {
    const EncodeRow& row = GetParam();
    TempDir dir;
    makeMusic(dir.file("source.wav"), row.rate, row.channels, row.seconds);
    EXPECT_GT(encodeSplitFile(dir.file("source.wav"), dir.file("one.mp3"), row.settings, 1).segments, 4u);
    encodeSplitFile(dir.file("source.wav"), dir.file("three.mp3"), row.settings, 3);
    const std::string one = readBytes(dir.file("one.mp3"));
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(one == readBytes(dir.file("three.mp3")));
}

TEST_P(SplitEncode, DecodesGaplesslyToTheSourcesLength) {
    const EncodeRow& row = GetParam();
    TempDir dir;
    makeMusic(dir.file("source.wav"), row.rate, row.channels, row.seconds);
    ASSERT_GT(encodeSplitFile(dir.file("source.wav"), dir.file("split.mp3"), row.settings, 2).segments, 4u);
    const size_t sourceFrames = readWav(dir.file("source.wav")).frames();
    for (const char* tool : {"ffmpeg", "mpg123"}) {
        const Pcm decoded = decodeWith(tool, dir.file("split.mp3"), dir.file("decoded.wav"));
        ASSERT_GT(decoded.rate, 0) << tool;
        EXPECT_EQ(decoded.frames(), sourceFrames) << tool;
        EXPECT_EQ(decoded.rate, row.rate) << tool;
    }
    // A decoder that trips over a frame says so.
    const auto check =
        testing::capture({"ffmpeg", "-nostdin", "-v", "warning", "-i", dir.file("split.mp3"), "-f", "null", "-"},
                         testing::ErrorOutput::captured);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.output, "");
}

// Every frame's main data begins after the previous frame's ends and ends inside its own slot: no
// frame reaches into bits another frame (of this or another segment) uses.
TEST_P(SplitEncode, LaysEveryFramesMainDataBehindThePreviousFramesInsideItsOwnSlot) {
    const EncodeRow& row = GetParam();
    TempDir dir;
    makeMusic(dir.file("source.wav"), row.rate, row.channels, row.seconds);
    encodeSplitFile(dir.file("source.wav"), dir.file("split.mp3"), row.settings, 2);
    const std::string bytes = readBytes(dir.file("split.mp3"));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t at = 0;
    segments::Mp3Frame frame;
    ASSERT_TRUE(segments::parseMp3Frame(data, bytes.size(), frame));
    at += frame.bytes;    // the info frame
    int64_t slots = 0;    // main data bytes of the frames so far
    int64_t dataEnd = 0;  // where the last frame's main data ended
    size_t frames = 0;
    while (at < bytes.size()) {
        ASSERT_TRUE(segments::parseMp3Frame(data + at, bytes.size() - at, frame)) << "frame " << frames;
        const int64_t start = slots - frame.mainDataBegin;
        EXPECT_GE(start, dataEnd) << "frame " << frames;
        slots += frame.mainDataBytes();
        dataEnd = start + (frame.mainDataBits + 7) / 8;
        EXPECT_LE(dataEnd, slots) << "frame " << frames;
        at += frame.bytes;
        ++frames;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_GT(frames, 50u);
}

// CRC-16 as the LAME tag takes it (polynomial 0x8005, reflected, from 0), a bit at a time.
uint16_t bitwiseCrc16(const unsigned char* bytes, size_t count) {
    uint16_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

// The music CRC (of the frames after the info frame) and the tag CRC (of the info frame up to it)
// in the LAME tag of an MP3 without ID3 tags, beside what they should be.
struct TagCrcs {
    uint16_t music = 0, musicWanted = 1, tag = 0, tagWanted = 1;
};

TagCrcs tagCrcs(const std::string& file) {
    const std::string bytes = readBytes(file);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    segments::Mp3Frame info;
    TagCrcs crcs;
    if (!segments::parseMp3Frame(data, bytes.size(), info)) return crcs;
    const size_t lame = bytes.find("LAME", info.sideBytes);
    if (lame == std::string::npos || lame + 36 > info.bytes) return crcs;
    crcs.music = static_cast<uint16_t>(data[lame + 32] << 8 | data[lame + 33]);
    crcs.tag = static_cast<uint16_t>(data[lame + 34] << 8 | data[lame + 35]);
    crcs.musicWanted = bitwiseCrc16(data + info.bytes, bytes.size() - info.bytes);
    crcs.tagWanted = bitwiseCrc16(data, lame + 34);
    return crcs;
}

TEST_P(SplitEncode, CarriesTheCrcsOfItsInfoTagAsLameWritesThem) {
    const EncodeRow& row = GetParam();
    TempDir dir;
    makeMusic(dir.file("source.wav"), row.rate, row.channels, row.seconds);
    // LAME's own unsplit file says what the fields hold.
    writeWhole(dir.file("source.wav"), dir.file("whole.mp3"), row.settings);
    const TagCrcs whole = tagCrcs(dir.file("whole.mp3"));
    ASSERT_EQ(whole.music, whole.musicWanted);
    ASSERT_EQ(whole.tag, whole.tagWanted);
    encodeSplitFile(dir.file("source.wav"), dir.file("split.mp3"), row.settings, 2);
    const TagCrcs split = tagCrcs(dir.file("split.mp3"));
    EXPECT_EQ(split.music, split.musicWanted);
    EXPECT_EQ(split.tag, split.tagWanted);
}

TEST_P(SplitEncode, IsAboutTheSizeOfTheUnsplitEncode) {
    const EncodeRow& row = GetParam();
    TempDir dir;
    makeMusic(dir.file("source.wav"), row.rate, row.channels, row.seconds);
    encodeSplitFile(dir.file("source.wav"), dir.file("split.mp3"), row.settings, 2);
    writeWhole(dir.file("source.wav"), dir.file("whole.mp3"), row.settings);
    const double split = static_cast<double>(readBytes(dir.file("split.mp3")).size());
    const double whole = static_cast<double>(readBytes(dir.file("whole.mp3")).size());
    ASSERT_GT(whole, 0.0);
    EXPECT_LE(std::abs(split - whole) / whole, row.sizeTolerance) << split << " bytes against " << whole;
    RecordProperty("SizeRatio", std::to_string(split / whole));
}

INSTANTIATE_TEST_SUITE_P(Table, SplitEncode, ::testing::ValuesIn(kRows), testing::RowName());

TEST(SplitEncodeWhole, OneSegmentIsTheFileWritersStreamByteForByte) {
    TempDir dir;
    makeMusic(dir.file("source.wav"), 44100, 2, 2.5);
    const tags::TagMap tags{{"INAM", "A title"}, {"IART", "An artist"}};
    writeWhole(dir.file("source.wav"), dir.file("whole.mp3"), preset(2), tags);
    segments::SplitProgress progress;
    const segments::SplitEncodeResult result =
        encodeSplitFile(dir.file("source.wav"), dir.file("split.mp3"), preset(2), 2, 60.0, tags, &progress);
    EXPECT_EQ(result.segments, 1u);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(progress.samplesDone, static_cast<int64_t>(readWav(dir.file("source.wav")).frames()));
    EXPECT_TRUE(readBytes(dir.file("split.mp3")) == readBytes(dir.file("whole.mp3")));
}

TEST(SplitEncodeWhole, TheFieldsLeadTheJoinedStreamAsTheyLeadTheWritersFile) {
    TempDir dir;
    makeMusic(dir.file("source.wav"), 44100, 2, 3.0);
    const tags::TagMap tags{{"INAM", "A title"}, {"IART", "An artist"}};
    writeWhole(dir.file("source.wav"), dir.file("whole.mp3"), cbr(128), tags);
    EXPECT_GT(encodeSplitFile(dir.file("source.wav"), dir.file("split.mp3"), cbr(128), 2, kShortSegmentSeconds, tags)
                  .segments,
              4u);
    const std::string whole = readBytes(dir.file("whole.mp3"));
    const std::string split = readBytes(dir.file("split.mp3"));
    ASSERT_GT(whole.size(), 10u);
    // The same ID3v2 tag: its size is in the header's last four bytes, seven bits each.
    const size_t tagBytes =
        10 + ((whole[6] & 0x7F) << 21 | (whole[7] & 0x7F) << 14 | (whole[8] & 0x7F) << 7 | (whole[9] & 0x7F));
    EXPECT_EQ(split.substr(0, tagBytes), whole.substr(0, tagBytes));
    const auto title = testing::capture({"ffprobe", "-v", "error", "-show_entries", "format_tags=title", "-of",
                                         "default=nw=1:nk=1", dir.file("split.mp3")});
    EXPECT_EQ(title.output, "A title\n");
    EXPECT_EQ(decodeWith("mpg123", dir.file("split.mp3"), dir.file("decoded.wav")).frames(),
              readWav(dir.file("source.wav")).frames());
}

TEST(SplitEncodeWhole, ACancelledItemIsReportedIncomplete) {
    TempDir dir;
    makeMusic(dir.file("source.wav"), 44100, 2, 3.0);
    segments::SplitProgress progress;
    progress.cancelled = true;
    EXPECT_FALSE(
        encodeSplitFile(dir.file("source.wav"), dir.file("split.mp3"), cbr(128), 2, kShortSegmentSeconds, {}, &progress)
            .completed);
    // The segments waited in nameless files: only the source and the caller's output are there.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2u);
}

}  // namespace
}  // namespace ulvex::fixtures
