// The real converter, started headless with the scripted test movie: what it writes to the movie,
// and what reaches the registry store when it ends.
#include "tavrik_process.h"

#include <QCoreApplication>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace ulvex::testing {
namespace {

using Writes = std::vector<std::pair<std::string, std::string>>;

// The user changes every option in the movie, one command after the other.
const QString kChangeEverything = R"([
    {set: {"_root.wavAsOriginal": "TRUE", "_root.wavNormalize": "1", "_root.wavNormalizeValue": "74.5"},
     command: "wavoptionupdated"},
    {set: {"_root.mp3Preset": "0", "_root.mp3Sampling": "7", "_root.mp3ChannelMode": "0",
           "_root.mp3EncoderQuality": "3", "_root.mp3CurrentBitrate": "11"},
     command: "MP3OptionUpdated"},
    {command: "bitrateslider"},
    {set: {"_root.mainToSameFolder": "false"}, command: "mainoptionupdated"},
    {command: "about"},
    {command: "userpressok"}
])";

// What the store holds under Settings once the changes in kChangeEverything are saved, in stored
// form: "74.5" is saved as "74", and wavAsOriginal "TRUE" is saved inverted as wavDecodeToCD
// "False".
const std::map<std::string, std::string> kChangedValues = {{"mainDecodeInSameFolder", "False"},
                                                           {"mainDecodePath", ""},  // filled in with the home folder
                                                           {"wavDecodeToCD", "False"},
                                                           {"wavNormalize", "True"},
                                                           {"wavNormalizeValue", "74"},
                                                           {"mp3PresetType", "0"},
                                                           {"mp3SamplingFreq", "7"},
                                                           {"mp3ChannelMode", "0"},
                                                           {"mp3Encoderquality", "3"},
                                                           {"mp3BitRateQuality", "11"}};

// Trims, drops the closing bracket and closes the array again after a quit step, so "[{a}]"
// becomes "[{a}, {command: "quit"}]"; steps must be an array with at least one element.
QString withQuit(const QString& steps) {
    QString text = steps.trimmed();
    text.chop(1);
    return text + R"(, {command: "quit"}])";
}

// The writes made while loading, in order, up to the writer's format text.
Writes loadWrites(const Writes& all) {
    // Eleven load writes: eight option values, mp3PresetText, mainToSameFolder and mainOutPath.
    // std::min keeps a short run from reading past the end; it then yields all writes, and the
    // callers' size checks fail.
    return Writes(all.begin(), all.begin() + std::min<size_t>(all.size(), 11));
}

TEST(TavrikRun, QuitSavesAllTenValuesAndTheMovieGetsWhatItAskedFor) {
    TavrikProcess tavrik(withQuit(kChangeEverything));
    // The two files given here come back later as the movie's file list, joined with "|", and a
    // count of 2.
    tavrik.start({"/music/one.mp3", "/music/two.WAV"});
    ASSERT_EQ(tavrik.finish(), 0) << ::testing::PrintToString(tavrik.lines());

    const Writes writes = tavrik.writes();
    // Eleven load writes plus at least two more before writes[8] is read and the rest is sliced at
    // 11.
    ASSERT_GE(writes.size(), 13u) << ::testing::PrintToString(tavrik.lines());
    const std::string home = tavrik.home().toStdString();
    // A fresh store's defaults as the movie sees them; mp3PresetText is taken from the run itself,
    // since its text comes from the format, and only checked to be non-empty.
    const Writes defaults = {{"_root.wavAsOriginal", "False"},
                             {"_root.wavNormalize", "False"},
                             {"_root.wavNormalizeValue", "100"},
                             {"_root.mp3Preset", "0"},
                             {"_root.mp3Sampling", "7"},
                             {"_root.mp3ChannelMode", "100"},
                             {"_root.mp3EncoderQuality", "8"},
                             {"_root.mp3CurrentBitrate", "14"},
                             {"_root.mp3PresetText", writes[8].second},
                             {"_root.mainToSameFolder", "True"},
                             {"_root.mainOutPath", home}};
    EXPECT_EQ(loadWrites(writes), defaults);
    EXPECT_FALSE(writes[8].second.empty());
    // After loading, in order: the format text once the settings reach the writer, the file list
    // and its count, then what each scripted command answers.
    const Writes afterLoad(writes.begin() + 11, writes.end());
    ASSERT_GE(afterLoad.size(), 4u) << ::testing::PrintToString(tavrik.lines());
    // The format the settings give, once they have reached the writer, then after the MP3 change.
    const std::string startFormat = afterLoad[0].second;
    // The fourth write after loading, following the start format and the list pair, is the format
    // text sent for MP3OptionUpdated.
    const std::string changedFormat = afterLoad[3].second;
    // Sampling 7 with bitrate slot 11 is expected to give these figures, the same 192 that
    // bitrateslider later writes to the counter.
    EXPECT_NE(changedFormat.find("44100 Hz, 192 kbit/s"), std::string::npos) << changedFormat;
    EXPECT_NE(changedFormat, startFormat);
    // wavoptionupdated and mainoptionupdated write nothing back; about writes the version text,
    // and the file list with its count is sent again before the end.
    EXPECT_EQ(afterLoad, (Writes{{"_root.mp3PresetText", startFormat},
                                 {"_root.global_mc.fileString", "/music/one.mp3|/music/two.WAV"},
                                 {"_root.global_mc.newListUpdate", "2"},
                                 {"_root.mp3PresetText", changedFormat},
                                 {"_root.global_mc.mp3Options.manualsettings.bitratecounter", "192"},
                                 {"_root.global_mc.aboutText", "Version 1.0.0.0"},
                                 {"_root.global_mc.fileString", "/music/one.mp3|/music/two.WAV"},
                                 {"_root.global_mc.newListUpdate", "2"}}));

    // mainToSameFolder false leaves mainDecodePath at the home folder the load showed, which is
    // only known per run.
    auto expected = kChangedValues;
    expected["mainDecodePath"] = home;
    // Quit saves exactly these ten names; storedSettings reads them with sqlite3 after the program
    // has ended, so the store is closed.
    EXPECT_EQ(tavrik.storedSettings(), expected);
}

class TavrikSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(TavrikSignalTest, EndsAsClosingTheWindowDoesSavingNothing) {
    TavrikProcess tavrik(kChangeEverything);
    tavrik.start();
    // Waits until the movie has played every step, so the signal comes with every option changed
    // and nothing saved yet.
    ASSERT_TRUE(tavrik.waitForLine("ulvex-movie done")) << ::testing::PrintToString(tavrik.lines());
    tavrik.signal(GetParam());
    // Exit code 0 shows the signal is handled as a close; a process the signal kills shows as -1
    // from finish.
    EXPECT_EQ(tavrik.finish(), 0) << ::testing::PrintToString(tavrik.lines());
    // The key exists from the start, so finding it with no values shows the store was opened but
    // the changed options were never written.
    EXPECT_TRUE(tavrik.settingsKeyExists());
    EXPECT_TRUE(tavrik.storedSettings().empty());
}

INSTANTIATE_TEST_SUITE_P(TerminationSignals, TavrikSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& signal) {
                             // Names the instances by signal instead of by index.
                             return std::string(signal.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

TEST(TavrikRun, SavedValuesAreShownAtTheNextStartAndSurviveAClose) {
    TavrikProcess first(withQuit(kChangeEverything));
    first.start();
    ASSERT_EQ(first.finish(), 0);

    // The second run changes only wavNormalize and ends by signal, so its store must still hold
    // what the first run saved.
    TavrikProcess second(R"([{set: {"_root.wavNormalize": "false"}, command: "wavoptionupdated"}])");
    QDir().mkpath(second.home() + "/.config/ulvex");
    // storePath lies under home/.config/ulvex, so the copy makes the second run start from the
    // first run's saved settings.
    ASSERT_TRUE(QFile::copy(first.storePath(), second.storePath()));
    second.start();
    ASSERT_TRUE(second.waitForLine("ulvex-movie done"));
    second.signal(SIGTERM);
    ASSERT_EQ(second.finish(), 0);

    const Writes shown = loadWrites(second.writes());
    ASSERT_EQ(shown.size(), 11u);
    // Saved values come back in movie form: wavDecodeToCD "False" is shown as wavAsOriginal
    // "True".
    EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"_root.wavAsOriginal", "True"}));
    EXPECT_EQ(shown[1], (std::pair<std::string, std::string>{"_root.wavNormalize", "True"}));
    EXPECT_EQ(shown[2], (std::pair<std::string, std::string>{"_root.wavNormalizeValue", "74"}));
    EXPECT_EQ(shown[7], (std::pair<std::string, std::string>{"_root.mp3CurrentBitrate", "11"}));
    EXPECT_EQ(shown[9], (std::pair<std::string, std::string>{"_root.mainToSameFolder", "False"}));
    // The movie's change to "false" was not saved, since the run ended by signal.
    EXPECT_EQ(second.storedSettings().at("wavNormalize"), "True");
}

// A tool's exit code and everything it printed.
std::pair<int, std::string> runTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    tool.waitForFinished(-1);
    // Output and errors come back together in one text, because the channels are merged.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAll().toStdString()};
}

// True when any write targeted path, whatever its value.
bool wrote(const Writes& writes, const std::string& path) {
    return std::any_of(writes.begin(), writes.end(), [&](const auto& write) { return write.first == path; });
}

// A WAV long enough to be in the middle of its conversion when the movie's next step comes.
const QString kEncodeAtCdQuality = R"(
    {set: {"_root.mp3Preset": "0", "_root.mp3Sampling": "7", "_root.mp3ChannelMode": "1",
           "_root.mp3EncoderQuality": "5", "_root.mp3CurrentBitrate": "9"},
     command: "mp3optionupdated"},
    {command: "startconversion"})";

// Before each test, sox makes a 30-second 44.1 kHz 16-bit stereo sine WAV in a temporary folder
// the fixture owns; the converter writes long.mp3 beside it.
class TavrikEndDuringConversion : public ::testing::Test {
protected:
    void SetUp() override {
        const auto [status, output] =
            runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", source(), "synth", "30", "sine", "440"});
        ASSERT_EQ(status, 0) << output;
    }
    QString source() const { return sources_.filePath("long.wav"); }
    QString output() const { return sources_.filePath("long.mp3"); }

    // The MP3 was finished: it decodes cleanly, and the encoder's Info tag, written when the file is
    // closed, gives the file's whole length.
    void expectCompleteMp3() {
        // mpg123 -t decodes without playing; "rror" matches both "Error" and "error".
        const auto [status, report] = runTool("mpg123", {"-t", output()});
        EXPECT_EQ(status, 0) << report;
        EXPECT_EQ(report.find("Warning"), std::string::npos) << report;
        EXPECT_EQ(report.find("rror"), std::string::npos) << report;

        QFile file(output());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // LAME names the tag Info for constant bitrate and Xing otherwise; std::max takes the one
        // found when the other gives -1.
        const auto tag = std::max(bytes.indexOf("Info"), bytes.indexOf("Xing"));
        ASSERT_GE(tag, 0);
        // The tag sits in the first frame, so it must lie near the start of the file.
        ASSERT_LT(tag, 200);
        const auto field = [&](qsizetype at) { return qFromBigEndian<quint32>(bytes.constData() + at); };
        // After the 4-byte name come big-endian flags; bit 0 marks a frame count at +8 and bit 1 a
        // byte count at +12.
        const quint32 flags = field(tag + 4);
        ASSERT_EQ(flags & 3u, 3u) << "the tag holds the frame and byte counts";
        EXPECT_GT(field(tag + 8), 0u);
        // The byte count equals the file size only when every frame was written before the tag.
        EXPECT_EQ(field(tag + 12), quint32(bytes.size()));
    }

    QTemporaryDir sources_;
};

TEST_F(TavrikEndDuringConversion, QuitFinishesTheOutputAndSaves) {
    // Quit is the step right after startconversion, so it arrives while the 30-second file is
    // still being encoded.
    TavrikProcess tavrik("[" + kEncodeAtCdQuality + R"(, {command: "quit"}])");
    tavrik.start({source()});
    ASSERT_EQ(tavrik.finish(), 0) << ::testing::PrintToString(tavrik.lines());
    EXPECT_FALSE(wrote(tavrik.writes(), "_root.conversionComplete")) << "quit came after the batch";
    expectCompleteMp3();
    // Quit still saves all ten values even though a conversion was running.
    EXPECT_EQ(tavrik.storedSettings().size(), 10u);
}

TEST_F(TavrikEndDuringConversion, SignalFinishesTheOutputAndSavesNothing) {
    // The last step waits for the conversion's destination variable, so "done" is logged, and the
    // signal sent, only once the conversion is under way.
    TavrikProcess tavrik("[" + kEncodeAtCdQuality + R"(, {waitFor: "_root.global_mc.conversion_mc.dest"}])");
    tavrik.start({source()});
    ASSERT_TRUE(tavrik.waitForLine("ulvex-movie done")) << ::testing::PrintToString(tavrik.lines());
    tavrik.signal(SIGTERM);
    ASSERT_EQ(tavrik.finish(), 0) << ::testing::PrintToString(tavrik.lines());
    EXPECT_FALSE(wrote(tavrik.writes(), "_root.conversionComplete")) << "the signal came after the batch";
    expectCompleteMp3();
    // A signal during a conversion still finishes the file but saves no settings.
    EXPECT_TRUE(tavrik.storedSettings().empty());
}

// The decode direction: a 120-second mono 22050 Hz MP3 at 32 kbit/s made with ffmpeg is decoded by
// the converter to long.wav beside it.
TEST(TavrikEndDuringDecode, QuitFinishesTheWavBeingDecoded) {
    QTemporaryDir sources;
    const QString source = sources.filePath("long.mp3");
    const QString output = sources.filePath("long.wav");
    const auto [made, report] =
        runTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=120:sample_rate=22050",
                           "-ac", "1", "-c:a", "libmp3lame", "-b:a", "32k", source});
    ASSERT_EQ(made, 0) << report;
    TavrikProcess tavrik(R"([{command: "startconversion"},
                             {waitFor: "_root.global_mc.conversion_mc.dest"},
                             {command: "quit"}])");
    tavrik.start({source});
    ASSERT_EQ(tavrik.finish(), 0) << ::testing::PrintToString(tavrik.lines());
    EXPECT_FALSE(wrote(tavrik.writes(), "_root.conversionComplete")) << "quit came after the batch";

    // Finished: the RIFF and data sizes in the header, written when the file is closed, match it.
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 44);
    const auto field = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    // The RIFF size at byte 4 counts everything after the first 8 bytes, so size plus 8 must equal
    // the file length.
    EXPECT_EQ(field(4) + 8, quint32(bytes.size()));
    // Searched from byte 12, past "RIFF", its size and "WAVE"; the data chunk must end exactly at
    // the end of the file.
    const auto data = bytes.indexOf("data", 12);
    ASSERT_GT(data, 0);
    EXPECT_EQ(data + 8 + field(data + 4), bytes.size());
}

// The real movie in the real program: it plays without a warning, and the window can be pictured.
TEST(TavrikRealMovie, PlaysCleanlyAndIsPictured) {
    TavrikProcess tavrik(TavrikProcess::realMovie);
    const QString picture = tavrik.home() + "/window.png";
    // ULVEX_SCREENSHOT names where the program saves a picture of its window.
    tavrik.setEnvironment("ULVEX_SCREENSHOT", picture);
    tavrik.start({"/music/one.mp3", "/music/two.wav"});
    ASSERT_EQ(tavrik.finish(), 0) << ::testing::PrintToString(tavrik.lines());
    // ".qml:" in a line marks a QML warning, which carries the movie file's name and line.
    for (const std::string& line : tavrik.lines()) EXPECT_EQ(line.find(".qml:"), std::string::npos) << line;

    const QImage shot(picture);
    ASSERT_FALSE(shot.isNull());
    // The window is expected at 411 by 506, transparent at the cut corner and opaque in the
    // middle.
    EXPECT_EQ(shot.size(), QSize(411, 506));
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0) << "the skin cuts the corner away";
    EXPECT_EQ(qAlpha(shot.pixel(205, 253)), 255);
}

}  // namespace
}  // namespace ulvex::testing

int main(int argc, char** argv) {
    // A QCoreApplication is created from the arguments before gtest takes out its own flags, so
    // the Qt classes the tests use have an application object.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
