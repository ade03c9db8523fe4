// WAV sources and MP3 targets that cannot work: each is an AudioError with a number and a
// description, never a crash or a hang.
#include "codec_steps.h"
#include "conversion_error.h"
#include "lame_mp3_format.h"
#include "mpeg_header.h"
#include "scoped_tmpfs.h"
#include "sndfile_lame_audio_file.h"
#include "table_rows.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace ulvex::fixtures {
namespace {

// The error an operation throws: the audio-file library's number (0 for none) and description.
struct Outcome {
    int32_t number = 0;
    std::string description;
};

// Runs the call and turns an AudioError into its code and text. Any other exception passes on to
// gtest, and a call that returns normally gives {0, ""}. Each caught error must also come from the
// audio-file library; that check does not stop the test.
Outcome outcomeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AudioError& error) {
        EXPECT_EQ(error.error().source, ErrorSource::audioFile) << error.what();
        return {error.error().code, error.what()};
    }
    return {};
}

std::string toneBytes(const TempDir& dir) {
    // One second of a 440 Hz stereo tone at 44100 Hz. The short-size test asserts that this is a
    // 44-byte header plus 44100 × 4 data bytes, so the fixed header offsets the rows patch (22, 24
    // and 40) hold for it.
    makeTone(dir.file("tone.wav"), 44100, 2, 1.0, 440.0);
    return readBytes(dir.file("tone.wav"));
}

// Overwrites `size` bytes at offset `at` with the low bytes of `value`, least significant first,
// as WAV headers store them. `at + size` must lie inside `bytes`. Example: patched(b, 24, 2000000,
// 4) writes 0x80 0x84 0x1E 0x00.
std::string patched(std::string bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// One source case. `make` builds the file inside the test's folder and returns the path given to
// OpenForReading. `number` is the code OpenForReading must throw; 0 means the file must open and
// also encode to an MP3.
struct SourceRow {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // the source's path
    int32_t number;                                   // 0: reads
};

// Lets gtest print a row by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const SourceRow& row, std::ostream* out) {
    *out << row.name;
}

// Writes `bytes` under `name` in the folder and returns that file's full path.
std::string withBytes(const TempDir& dir, const std::string& name, const std::string& bytes) {
    writeBytes(dir.file(name), bytes);
    return dir.file(name);
}

std::string randomBytes(size_t count) {
    // The seed is fixed, so every run feeds the reader the same 100000 bytes and a failure
    // reproduces.
    std::mt19937 generator(7);
    std::string bytes(count, '\0');
    for (auto& b : bytes) b = static_cast<char>(generator());
    return bytes;
}

const SourceRow kSources[] = {
    {"missing", [](const TempDir& d) { return d.file("missing.wav"); }, kAudioSourceUnreadable},
    {"folder", [](const TempDir& d) { return d.path(); }, kAudioSourceUnreadable},
    {"zero_length", [](const TempDir& d) { return withBytes(d, "empty.wav", ""); }, kAudioSourceUnreadable},
    {"random_bytes", [](const TempDir& d) { return withBytes(d, "noise.wav", randomBytes(100000)); },
     kAudioSourceUnreadable},
    {"header_without_data", [](const TempDir& d) { return withBytes(d, "header.wav", toneBytes(d).substr(0, 36)); },
     kAudioSourceUnreadable},
    // libsndfile reads MPEG audio too: the file converts whatever its name says.
    {"mp3_named_wav",
     [](const TempDir& d) {
         makeTone(d.file("t.wav"), 44100, 2, 1.0, 440.0);
         // Encodes the tone with the lame command-line tool, then stores the MP3 bytes under a
         // .wav name.
         run({"lame", "--quiet", d.file("t.wav"), d.file("t.mp3")});
         return withBytes(d, "song.wav", readBytes(d.file("t.mp3")));
     },
     0},
    {"zero_channels", [](const TempDir& d) { return withBytes(d, "c0.wav", patched(toneBytes(d), 22, 0, 2)); },
     kAudioSourceUnreadable},
    {"absurd_rate",
     [](const TempDir& d) { return withBytes(d, "rate.wav", patched(toneBytes(d), 24, 4000000000u, 4)); },
     kAudioSourceUnreadable},
    {"rate_beyond_any_converter",
     [](const TempDir& d) { return withBytes(d, "rate2m.wav", patched(toneBytes(d), 24, 2000000u, 4)); },
     kAudioSourceUnsupported},
    {"rate_zero", [](const TempDir& d) { return withBytes(d, "rate0.wav", patched(toneBytes(d), 24, 0, 4)); },
     kAudioSourceUnreadable},
    {"truncated_data",
     [](const TempDir& d) {
         const std::string bytes = toneBytes(d);
         // Keeps the first third of the file, so the data chunk declares more bytes than remain;
         // the row expects this to open and encode anyway.
         return withBytes(d, "cut.wav", bytes.substr(0, bytes.size() / 3));
     },
     0},
    // libsndfile alone spins forever on this: a text field announcing 4 GiB inside a small LIST.
    {"list_field_running_past_its_chunk",
     [](const TempDir& d) {
         using namespace std::string_literals;
         std::string bytes = toneBytes(d) + "LIST\x33\0\0\0INFOICRD\x18\0\0\0"s + std::string(36, '\xff') + '\xdf' +
                             std::string(7, '\xff');
         // The RIFF size at offset 4 becomes the new length minus its 8-byte header, so the
         // appended LIST chunk lies inside the RIFF chunk where the reader looks for it.
         return withBytes(d, "list.wav", patched(bytes, 4, static_cast<uint32_t>(bytes.size() - 8), 4));
     },
     0},
    {"blanks_quotes_non_ascii_and_dash",
     [](const TempDir& d) { return withBytes(d, "-it's \"Grüße\" 日本.wav", toneBytes(d)); }, 0},
};

class BadSources : public ::testing::TestWithParam<SourceRow> {};

TEST_P(BadSources, OpenGivesItsError) {
    TempDir dir;
    const std::string path = GetParam().make(dir);
    SndfileLameAudioFile reader;
    const Outcome outcome = outcomeOf([&] { reader.OpenForReading(path, 0, 1); });
    EXPECT_EQ(outcome.number, GetParam().number) << outcome.description;
    // A readable source is closed first because encode opens the reader again. The MP3 name holds
    // a leading dash, quotes, blanks and non-ASCII text, which tests the writer's path handling.
    // The result must exceed 1000 bytes.
    if (GetParam().number == 0) {
        EXPECT_EQ(reader.OpenStatus(), 0);
        SndfileLameAudioFile writer;
        reader.CloseAudio();
        encode(reader, writer, path, dir.file("-it's \"Grüße\" 日本.mp3"));
        EXPECT_GT(readBytes(dir.file("-it's \"Grüße\" 日本.mp3")).size(), 1000u);
        return;
    }
    // A failed open leaves a negative status and names the path in its message. Later reads are
    // refused with kAudioNotOpen.
    EXPECT_LT(reader.OpenStatus(), 0);
    EXPECT_NE(outcome.description.find(path), std::string::npos) << outcome.description;
    EXPECT_EQ(outcomeOf([&] { reader.ReadSamples(100); }).number, kAudioNotOpen);
}

INSTANTIATE_TEST_SUITE_P(Table, BadSources, ::testing::ValuesIn(kSources), ulvex::testing::RowName());

// `number` has no zero case here: every target row must fail with it.
struct TargetRow {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // the target's path
    int32_t number;
};

void PrintTo(const TargetRow& row, std::ostream* out) {
    *out << row.name;
}

// The targets fail for four reasons: a missing parent folder, a parent that is a regular file, a
// folder as the target, and /dev/full. /dev/full accepts the open but fails every write with
// ENOSPC, which must come out as kAudioNoSpace.
const TargetRow kTargets[] = {
    {"folder_missing", [](const TempDir& d) { return d.file("no/such/folder/out.mp3"); }, kAudioTargetUnwritable},
    {"under_a_file",
     [](const TempDir& d) {
         writeBytes(d.file("file"), "x");
         return d.file("file") + "/out.mp3";
     },
     kAudioTargetUnwritable},
    {"is_a_folder", [](const TempDir& d) { return d.path(); }, kAudioTargetUnwritable},
    {"full_disk", [](const TempDir&) { return std::string("/dev/full"); }, kAudioNoSpace},
};

class BadTargets : public ::testing::TestWithParam<TargetRow> {};

// Three seconds of music go to the row's target through the converter's steps. The thrown code
// must match, and its text must name the target.
TEST_P(BadTargets, WritingGivesItsError) {
    TempDir dir;
    makeMusic(dir.file("in.wav"), 44100, 2, 3.0);
    const std::string target = GetParam().make(dir);
    SndfileLameAudioFile reader;
    SndfileLameAudioFile writer;
    const Outcome outcome = outcomeOf([&] { encode(reader, writer, dir.file("in.wav"), target); });
    EXPECT_EQ(outcome.number, GetParam().number) << outcome.description;
    EXPECT_NE(outcome.description.find(target), std::string::npos) << outcome.description;
    // The objects stay usable: closing again is harmless.
    reader.CloseAudio();
    writer.CloseAudio();
}

INSTANTIATE_TEST_SUITE_P(Table, BadTargets, ::testing::ValuesIn(kTargets), ulvex::testing::RowName());

TEST(BadTargets, DiskFullInTheMiddle) {
    TempDir dir;
    // A 64k tmpfs gives a disk that fills partway through a 10 s encode, unlike /dev/full, which
    // refuses every write. Where the mount fails, the test is skipped.
    const testing::ScopedTmpfs small(dir.file("small"), "64k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    makeMusic(dir.file("in.wav"), 44100, 2, 10.0);
    LameMp3Format format;
    format.SelectPreset(4);
    SndfileLameAudioFile reader;
    SndfileLameAudioFile writer;
    writer.setMp3Format(&format);
    const Outcome outcome = outcomeOf([&] { encode(reader, writer, dir.file("in.wav"), small.file("out.mp3")); });
    EXPECT_EQ(outcome.number, kAudioNoSpace) << outcome.description;
    // The description must carry the system's own ENOSPC text, not only the code.
    EXPECT_NE(outcome.description.find("No space left"), std::string::npos) << outcome.description;
    reader.CloseAudio();
    writer.CloseAudio();
}

TEST(BadSources, AWavWithoutSamplesGivesAValidMp3WithoutAudio) {
    TempDir dir;
    makeTone(dir.file("tone.wav"), 44100, 2, 1.0, 440.0);
    // Data chunk size 0, nothing after the header.
    writeBytes(dir.file("silent.wav"), patched(readBytes(dir.file("tone.wav")).substr(0, 44), 40, 0, 4));
    SndfileLameAudioFile reader;
    SndfileLameAudioFile writer;
    encode(reader, writer, dir.file("silent.wav"), dir.file("silent.mp3"));
    // The output must still begin with a valid MPEG frame header at offset 0, so a source with no
    // samples still yields MPEG frames rather than an empty file.
    EXPECT_TRUE(parseMpegHeader(readBytes(dir.file("silent.mp3")), 0).valid);
}

// A recorder that crashed leaves a data size of 0 or too small: with the data chunk last, the audio
// runs to the end of the file; a chunk after the data keeps the data to its stated size.
struct ShortSizeRow {
    const char* name;
    std::function<std::string(const std::string& tone)> make;  // from a 1 s 44.1 kHz stereo tone
    int64_t frames;
};

void PrintTo(const ShortSizeRow& row, std::ostream* out) {
    *out << row.name;
}

// 44100 frames × 2 channels × 2 bytes per sample: the data chunk of toneBytes.
constexpr uint32_t kToneDataBytes = 44100 * 4;
// 4000 bytes is 1000 stereo frames at 4 bytes each, the count AChunkFollowsTheData expects.
constexpr uint32_t kCutDataBytes = 4000;

std::string listChunk() {
    // The explicit length of 22 keeps the embedded zero bytes that a plain C-string constructor
    // would stop at.
    return std::string("LIST\x0e\0\0\0INFOICMT\x02\0\0\0a\0", 22);
}

const ShortSizeRow kShortSizes[] = {
    {"DataSizeZero", [](const std::string& tone) { return patched(tone, 40, 0, 4); }, 44100},
    {"DataSizeTooSmall", [](const std::string& tone) { return patched(tone, 40, kCutDataBytes, 4); }, 44100},
    {"RiffAndDataSizesZero", [](const std::string& tone) { return patched(patched(tone, 4, 0, 4), 40, 0, 4); }, 44100},
    // A tag stuck to the end of a sound file is no audio.
    {"AnId3TagAfterTheData", [](const std::string& tone) { return tone + "ID3\x04" + std::string(60, '\0'); }, 44100},
    {"AChunkFollowsTheData",
     [](const std::string& tone) {
         // Keeps the header plus the first 4000 data bytes, declares exactly those 4000, then
         // appends the LIST chunk. The RIFF size then becomes 44 + 4000 + 22 - 8 = 4058.
         const std::string bytes = patched(tone.substr(0, 44 + kCutDataBytes), 40, kCutDataBytes, 4) + listChunk();
         return patched(bytes, 4, static_cast<uint32_t>(bytes.size() - 8), 4);
     },
     kCutDataBytes / 4},
};

class ShortDataSizes : public ::testing::TestWithParam<ShortSizeRow> {};

TEST_P(ShortDataSizes, AreReadToTheEndWhenTheDataIsLast) {
    TempDir dir;
    const std::string tone = toneBytes(dir);
    // Guards the offsets the rows patch: 44 + 176400 = 176444 bytes.
    ASSERT_EQ(tone.size(), 44 + kToneDataBytes);
    const std::string path = withBytes(dir, "short.wav", GetParam().make(tone));
    SndfileLameAudioFile reader;
    reader.OpenForReading(path, 0, 1);
    // SampleCount is in frames, while the loop counts interleaved samples, hence the factor 2
    // below.
    EXPECT_EQ(reader.SampleCount(), GetParam().frames);
    int64_t samples = 0;
    // Reads blocks of 4096 samples until an empty block marks the end.
    for (std::vector<float> block; !(block = reader.ReadSamples(4096)).empty();) samples += std::ssize(block);
    EXPECT_EQ(samples, GetParam().frames * 2);
}

INSTANTIATE_TEST_SUITE_P(Table, ShortDataSizes, ::testing::ValuesIn(kShortSizes),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(BadSources, ASourceThatShrinksWhileReadIsReported) {
    TempDir dir;
    const std::string path = withBytes(dir, "shrinks.wav", toneBytes(dir));
    SndfileLameAudioFile reader;
    reader.OpenForReading(path, 0, 1);
    EXPECT_FALSE(reader.ReadSamples(4096).empty());
    // After a first block has been read, the file is cut beneath the open reader to the header
    // plus half its data: 44 + 88200 = 88244 bytes.
    ASSERT_EQ(::truncate(path.c_str(), 44 + kToneDataBytes / 2), 0);
    // Reading on must throw kAudioReadFailed, naming the path and saying the file became shorter.
    // If the loop ended quietly instead, `number` would stay 0 and the test would fail.
    const Outcome outcome = outcomeOf([&] {
        while (!reader.ReadSamples(4096).empty()) {
        }
    });
    EXPECT_EQ(outcome.number, kAudioReadFailed);
    EXPECT_NE(outcome.description.find(path), std::string::npos) << outcome.description;
    EXPECT_NE(outcome.description.find("became shorter"), std::string::npos) << outcome.description;
}

TEST(BadCalls, OperationsOutOfOrderAreErrors) {
    TempDir dir;
    SndfileLameAudioFile file;
    // Before any open, reads and writes fail with kAudioNotOpen, and CloseAudio on the unopened
    // file must not throw.
    EXPECT_EQ(outcomeOf([&] { file.ReadSamples(100); }).number, kAudioNotOpen);
    EXPECT_EQ(outcomeOf([&] { file.WriteSamples({0.0f, 0.0f}); }).number, kAudioNotOpen);
    file.CloseAudio();

    file.OpenForWriting(dir.file("out.mp3"), 0);
    EXPECT_EQ(outcomeOf([&] { file.WriteSamples({0.0f, 0.0f}); }).number, kAudioBadInput) << "no input format yet";
    // Zero channels, a zero rate and a negative rate are each refused, and the valid call that
    // follows still succeeds.
    EXPECT_EQ(outcomeOf([&] { file.SetInputFormat(44100, 0); }).number, kAudioBadInput);
    EXPECT_EQ(outcomeOf([&] { file.SetInputFormat(0, 2); }).number, kAudioBadInput);
    EXPECT_EQ(outcomeOf([&] { file.SetInputFormat(-44100, 2); }).number, kAudioBadInput);
    file.SetInputFormat(44100, 2);
    // Three floats for two channels make one and a half frames.
    EXPECT_EQ(outcomeOf([&] { file.WriteSamples({0.0f, 0.0f, 0.0f}); }).number, kAudioBadInput) << "half a frame";
    // A tenth of a second of stereo at a constant 0.25. After this the input format may no longer
    // change.
    file.WriteSamples(std::vector<float>(4410 * 2, 0.25f));
    EXPECT_EQ(outcomeOf([&] { file.SetInputFormat(48000, 2); }).number, kAudioBadInput) << "format changed midway";
    file.CloseAudio();
    // The closed file must hold over 100 bytes, so the refused calls left the writer able to
    // finish.
    EXPECT_GT(readBytes(dir.file("out.mp3")).size(), 100u);
}

}  // namespace
}  // namespace ulvex::fixtures
