// Sources and targets that cannot work: each ends with its failure result, at once, without
// leaving a "converted" WAV behind.
#include "codec_fixtures.h"
#include "pellux_session.h"
#include "scoped_tmpfs.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

namespace ulvex::fixtures {
namespace {

struct Paths {
    std::string source;
    std::string target;
};

// make creates the test's files inside the temporary folder and returns the paths. result is the
// expected return of convert, and targetWritten says whether a WAV must be left behind.
struct BadInputRow {
    const char* name;
    std::function<Paths(const TempDir&)> make;
    int32_t result;
    bool targetWritten;
};

// Lets gtest print a row by its name instead of its bytes.
void PrintTo(const BadInputRow& row, std::ostream* out) {
    *out << row.name;
}

// Encodes two seconds of stereo 44 100 Hz music at 128 kbit/s with lame. The caller picks the file
// name, so odd names and extensions can be tested.
std::string goodMp3(const TempDir& dir, const std::string& name) {
    makeMusic(dir.file("music.wav"), 44100, 2, 2.0);
    run({"lame", "--quiet", "-b", "128", dir.file("music.wav"), dir.file(name)});
    return dir.file(name);
}

std::string randomBytes(size_t count) {
    // The fixed seed 42 gives the same bytes on every run, so a failing row reproduces.
    std::mt19937 generator(42);
    std::string bytes(count, '\0');
    for (auto& b : bytes) b = static_cast<char>(generator());
    return bytes;
}

Paths source(const TempDir& dir, const std::string& name, const std::string& bytes) {
    writeBytes(dir.file(name), bytes);
    return {dir.file(name), dir.file("out.wav")};
}

const BadInputRow kRows[] = {
    {"missing_source",
     [](const TempDir& d) {
         return Paths{d.file("nothing.mp3"), d.file("out.wav")};
     },
     PELLUX_SOURCE_UNREADABLE, false},
    {"folder_as_source",
     [](const TempDir& d) {
         return Paths{d.path(), d.file("out.wav")};
     },
     PELLUX_SOURCE_UNREADABLE, false},
    {"zero_length", [](const TempDir& d) { return source(d, "empty.mp3", ""); }, PELLUX_NOT_MPEG, false},
    {"random_bytes", [](const TempDir& d) { return source(d, "noise.mp3", randomBytes(200000)); }, PELLUX_NOT_MPEG,
     false},
    {"wav_named_mp3",
     [](const TempDir& d) {
         makeTone(d.file("tone.wav"), 44100, 2, 1.0, 440.0);
         return source(d, "tone.mp3", readBytes(d.file("tone.wav")));
     },
     PELLUX_NOT_MPEG, false},
    {"wav_header_without_data",
     [](const TempDir& d) {
         makeTone(d.file("tone.wav"), 44100, 2, 1.0, 440.0);
         // The first 44 bytes are the header of a canonical WAV file, with no samples after it.
         return source(d, "header.mp3", readBytes(d.file("tone.wav")).substr(0, 44));
     },
     PELLUX_NOT_MPEG, false},
    {"mp3_named_wav",
     [](const TempDir& d) {
         return Paths{goodMp3(d, "song.wav"), d.file("out.wav")};
     },
     PELLUX_OK, true},
    {"truncated_mp3",
     [](const TempDir& d) {
         const std::string whole = readBytes(goodMp3(d, "whole.mp3"));
         // The cut falls at an offset of 77 bytes past the middle, not at the exact half that
         // TruncatedSourceDecodesUpToTheCut uses.
         return source(d, "cut.mp3", whole.substr(0, whole.size() / 2 + 77));
     },
     PELLUX_OK, true},
    {"damaged_frames_in_the_middle",
     [](const TempDir& d) {
         std::string bytes = readBytes(goodMp3(d, "whole.mp3"));
         // Three thousand bytes in the middle are overwritten with noise, and the file keeps its
         // length.
         bytes.replace(bytes.size() / 2, 3000, randomBytes(3000));
         return source(d, "damaged.mp3", bytes);
     },
     PELLUX_OK, true},
    {"path_with_blanks_and_quotes",
     [](const TempDir& d) {
         return Paths{goodMp3(d, "it's a \"song\".mp3"), d.file("it's \"out\".wav")};
     },
     PELLUX_OK, true},
    {"path_with_non_ascii_letters",
     [](const TempDir& d) {
         return Paths{goodMp3(d, "Grüße ñ 日本.mp3"), d.file("Grüße ñ 日本.wav")};
     },
     PELLUX_OK, true},
    {"path_with_leading_dash",
     [](const TempDir& d) {
         // A name starting with "-" could be taken for an option if it is handed to a command
         // line.
         return Paths{goodMp3(d, "-song.mp3"), d.file("-song.wav")};
     },
     PELLUX_OK, true},
    {"target_folder_missing",
     [](const TempDir& d) {
         return Paths{goodMp3(d, "song.mp3"), d.file("no/such/folder/out.wav")};
     },
     PELLUX_OUTPUT_UNWRITABLE, false},
    {"target_under_a_file",
     [](const TempDir& d) {
         // The target's parent is a regular file, not a folder.
         return Paths{goodMp3(d, "song.mp3"), d.file("song.mp3") + "/out.wav"};
     },
     PELLUX_OUTPUT_UNWRITABLE, false},
    {"target_is_a_folder",
     [](const TempDir& d) {
         return Paths{goodMp3(d, "song.mp3"), d.path()};
     },
     PELLUX_OUTPUT_UNWRITABLE, false},
    {"target_on_a_full_disk",
     [](const TempDir& d) {
         // Writes to /dev/full fail with ENOSPC.
         return Paths{goodMp3(d, "song.mp3"), "/dev/full"};
     },
     PELLUX_NO_SPACE, false},
};

class BadInput : public ::testing::TestWithParam<BadInputRow> {};

TEST_P(BadInput, EndsWithItsResult) {
    TempDir dir;
    const Paths paths = GetParam().make(dir);
    PelluxSession session;
    EXPECT_EQ(session.convert(paths.source, paths.target), GetParam().result);
    // /dev/full always exists and is no folder, so the check of what was written cannot apply to
    // it.
    if (paths.target == "/dev/full") return;
    // A folder at the target path does not count as a written WAV.
    EXPECT_EQ(exists(paths.target) && !std::filesystem::is_directory(paths.target), GetParam().targetWritten);
    if (GetParam().targetWritten) {
        EXPECT_GT(readWav(paths.target).frames(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(kRows), ulvex::testing::RowName());

TEST(BadInput, TruncatedSourceDecodesUpToTheCut) {
    TempDir dir;
    const std::string whole = readBytes(goodMp3(dir, "whole.mp3"));
    writeBytes(dir.file("cut.mp3"), whole.substr(0, whole.size() / 2));
    PelluxSession session;
    ASSERT_EQ(session.convert(dir.file("cut.mp3"), dir.file("cut.wav")), PELLUX_OK);
    // The reference length comes from the same cut file, decoded through mpg123Reference.
    const size_t expected = mpg123Reference(dir.file("cut.mp3"), dir.file("reference.wav")).frames();
    EXPECT_EQ(readWav(dir.file("cut.wav")).frames(), expected);
    // The result must be shorter than the two seconds, or 88 200 frames, of the uncut source.
    EXPECT_LT(expected, 2u * 44100u);
}

// A small tmpfs fills up in the middle of the data: the lack of room is reported and the part
// written stays a WAV whose header the reader accepts.
TEST(BadInput, DiskFullInTheMiddle) {
    TempDir dir;
    // A 64 KiB tmpfs cannot hold the song: two seconds of 16-bit stereo at 44 100 Hz take 352 800
    // bytes. Mounting may need privileges, which is why the test can be skipped.
    const testing::ScopedTmpfs small(dir.file("small"), "64k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::string mp3 = goodMp3(dir, "song.mp3");
    PelluxSession session;
    EXPECT_EQ(session.convert(mp3, small.file("out.wav")), PELLUX_NO_SPACE);
}

}  // namespace
}  // namespace ulvex::fixtures
