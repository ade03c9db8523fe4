/*
 * Exercises WAV-to-MP3 items through BatchTest's fake audio reader and writer. Each test queues
 * items, shapes audioRead or audioWrite, runs startConversion once and keeps the whole trace in
 * lines for counting and order checks. Table tests cover source formats and failures when opening.
 * Single tests cover sources shorter or longer than announced, an existing target, a missing
 * source and a failed close.
 */
#include "batch_fixture.h"

#include <algorithm>
#include <ostream>

namespace ulvex::testing {
namespace {

using Lines = std::vector<std::string>;

class WavToMp3Test : public BatchTest {
protected:
    // Counts exact matches in the trace that run took.
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    void run() {
        batch.startConversion();
        // No timer ticks follow; the checks rely on startConversion finishing these items by
        // itself.
        lines = trace.take();
    }

    Lines lines;
};

struct SourceFormatRow {
    const char* name;
    int32_t rate;
    int32_t channels;
    const char* inputFormat;
    // The block size expected in at least one ReadSamples line.
    const char* read;
    friend void PrintTo(const SourceFormatRow& row, std::ostream* os) { *os << row.name; }
};

class SourceFormatTest : public WavToMp3Test, public ::testing::WithParamInterface<SourceFormatRow> {};

TEST_P(SourceFormatTest, GoesToTheWriterAtItsOwnRateAndChannelCount) {
    const SourceFormatRow& row = GetParam();
    item("a.wav");
    audioRead.rate = row.rate;
    audioRead.channels = row.channels;
    // One second is announced, and rate × channels samples are delivered. For example, 48000 × 6
    // gives 288000.
    audioRead.sampleCount = row.rate;
    audioRead.delivered = static_cast<int64_t>(row.rate) * row.channels;
    run();
    EXPECT_EQ(count(std::string("write.SetInputFormat ") + row.inputFormat), 1);
    EXPECT_GE(count(std::string("read.ReadSamples ") + row.read), 1);
    // Every delivered sample reaches the writer.
    EXPECT_EQ(audioWrite.written, audioRead.delivered);
    EXPECT_TRUE(completed());
}

INSTANTIATE_TEST_SUITE_P(Rows, SourceFormatTest,
                         ::testing::Values(SourceFormatRow{"Stereo44100", 44100, 2, "44100 2", "44100"},
                                           SourceFormatRow{"Mono22050", 22050, 1, "22050 1", "44100"},
                                           SourceFormatRow{"Mono8000", 8000, 1, "8000 1", "16000"},
                                           SourceFormatRow{"SixChannels48000", 48000, 6, "48000 6", "16000"}),
                         RowName());

TEST_F(WavToMp3Test, SourceShorterThanAnnouncedEndsAtThePercentageReached) {
    item("a.wav");
    audioRead.sampleCount = 44100;
    audioRead.delivered = 44100;
    run();
    // The reader is asked twice, and the current bar's last text is "50", the share reached, not
    // the finished "0".
    EXPECT_EQ(count("read.ReadSamples 44100"), 2);
    EXPECT_EQ(written(kCurrent), (Lines{"100", "50"}));
    EXPECT_TRUE(completed());
}

TEST_F(WavToMp3Test, SourceLongerThanAnnouncedEndsAtTheBlockThatReachesIt) {
    item("a.wav");
    audioRead.sampleCount = 22050;
    audioRead.delivered = 88200;
    run();
    // A single read reaches the announced count, so the bar ends at "0" and reading stops though
    // more was delivered.
    EXPECT_EQ(count("read.ReadSamples 44100"), 1);
    EXPECT_EQ(written(kCurrent), (Lines{"100", "0"}));
    EXPECT_TRUE(completed());
}

TEST_F(WavToMp3Test, ExistingOutputAnsweredNoClosesBothAndGoesOn) {
    item("a.wav");
    const std::string next = item("b.wav");
    createFile(pathOf("a.mp3"));
    dialogsFake.answers = {MessageAnswer::No};
    run();
    const Lines expected = {"message This file " + pathOf("a.mp3") + " exits. Do you want to overwrite it ??",
                            "read.CloseAudio", "write.CloseAudio"};
    const auto question = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(question, lines.end());
    // After the answer the reader is closed, then the writer, with nothing in between.
    EXPECT_EQ(Lines(question, question + 3), expected);
    // The existing target is never opened for writing, while the next item's target is.
    EXPECT_EQ(count("write.OpenForWriting " + pathOf("a.mp3") + " 0"), 0);
    EXPECT_EQ(count("write.OpenForWriting " + pathOf("b.mp3") + " 0"), 1);
}

TEST_F(WavToMp3Test, ExistingOutputAnsweredYesIsReplaced) {
    item("a.wav");
    createFile(pathOf("a.mp3"));
    dialogsFake.answers = {MessageAnswer::Yes};
    run();
    EXPECT_EQ(count("write.OpenForWriting " + pathOf("a.mp3") + " 0"), 1);
    // Answered yes, the target is opened and receives every delivered sample.
    EXPECT_EQ(audioWrite.written, audioRead.delivered);
}

TEST_F(WavToMp3Test, MissingSourceIsReportedAndTheNextItemConverted) {
    const std::string missing = item("gone.wav", false);
    const std::string next = item("b.wav");
    run();
    // One report only, and the next WAV item is still opened for reading.
    EXPECT_EQ(messages(), Lines{"This file " + missing + " can't found "});
    EXPECT_EQ(count("read.OpenForReading " + next + " 0 1"), 1);
    EXPECT_TRUE(completed());
}

struct FailureRow {
    const char* name;
    // Changes the fakes before run to cause one failure.
    std::function<void(FakeAudioFile& read, FakeAudioFile& write)> arrange;
    const char* message;
    friend void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }
};

class WavFailureTest : public WavToMp3Test, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(WavFailureTest, IsReportedThenBothAreClosedAndTheNextItemStarts) {
    item("a.wav");
    const std::string next = item("b.mp3");
    GetParam().arrange(audioRead, audioWrite);
    run();
    EXPECT_EQ(messages(), Lines{GetParam().message});
    const auto report = std::find(lines.begin(), lines.end(), std::string("message ") + GetParam().message);
    ASSERT_NE(report, lines.end());
    // The two lines right after the report close the reader, then the writer.
    EXPECT_EQ(Lines(report + 1, report + 3), (Lines{"read.CloseAudio", "write.CloseAudio"}));
    // The next item, an MP3, still reaches the decoder with gain 1.
    EXPECT_EQ(count("decoder.Decode " + next + " 1"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WavFailureTest,
    ::testing::Values(FailureRow{"OpenStatusNegative",
                                 [](FakeAudioFile& read, FakeAudioFile&) { read.openStatus = -1; },
                                 "Erro No0occured. Error Description "},
                      FailureRow{"Unreadable",
                                 [](FakeAudioFile& read, FakeAudioFile&) {
                                     read.openFailure = AudioError(kAudioSourceUnreadable, "not a WAV file");
                                 },
                                 "Erro No1001occured. Error Description not a WAV file"},
                      FailureRow{"NoChannels", [](FakeAudioFile& read, FakeAudioFile&) { read.channels = 0; },
                                 "Erro No11occured. Error Description Division by zero"},
                      FailureRow{"ChannelCountOutOfRange",
                                 [](FakeAudioFile& read, FakeAudioFile&) { read.channels = 40000; },
                                 "Erro No6occured. Error Description Overflow"},
                      FailureRow{"OutputNotWritable",
                                 [](FakeAudioFile&, FakeAudioFile& write) {
                                     write.openFailure = AudioError(kAudioTargetUnwritable, "cannot create");
                                 },
                                 "Erro No1003occured. Error Description cannot create"}),
    RowName());

TEST_F(WavToMp3Test, FailureToFinishTheOutputIsReportedAndTheBatchGoesOn) {
    item("a.wav");
    const std::string next = item("b.mp3");
    audioWrite.closeFailure = AudioError(kAudioWriteFailed, "No space left on device");
    run();
    // More than one message may come; only the first is checked.
    EXPECT_GE(dialogsFake.messages.size(), 1u);
    EXPECT_EQ(messages().front(), "Erro No1004occured. Error Description No space left on device");
    EXPECT_EQ(count("decoder.Decode " + next + " 1"), 1);
}

}  // namespace
}  // namespace ulvex::testing
