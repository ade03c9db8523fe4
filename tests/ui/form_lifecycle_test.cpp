// Loading, ending and the whole start of the main window, over the platform fakes.
#include "command_line.h"
#include "converter_startup.h"
#include "form_fixture.h"
#include "settings_key.h"
#include "startup.h"

#include <fstream>

namespace ulvex::testing {
namespace {

using Writes = std::vector<std::pair<std::string, std::string>>;

// The eleven option writes of the load, for the settings given and the writer's text.
Writes optionWrites(const ConversionSettings& s, const std::string& formatText) {
    // Compared as a whole list, so order matters: wavAsOriginal is the inverse of wavDecodeToCD,
    // flags are spelled True and False, numbers are plain decimals, and the preset text is
    // whatever the writer describes.
    return {{"_root.wavAsOriginal", s.wavDecodeToCD ? "False" : "True"},
            {"_root.wavNormalize", s.wavNormalize ? "True" : "False"},
            {"_root.wavNormalizeValue", std::to_string(s.wavNormalizeValue)},
            {"_root.mp3Preset", std::to_string(s.mp3PresetType)},
            {"_root.mp3Sampling", std::to_string(s.mp3SamplingFreq)},
            {"_root.mp3ChannelMode", std::to_string(s.mp3ChannelMode)},
            {"_root.mp3EncoderQuality", std::to_string(s.mp3Encoderquality)},
            {"_root.mp3CurrentBitrate", std::to_string(s.mp3BitRateQuality)},
            {"_root.mp3PresetText", formatText},
            {"_root.mainToSameFolder", s.mainDecodeInSameFolder ? "True" : "False"},
            {"_root.mainOutPath", s.mainDecodePath}};
}

class LifecycleTest : public FormFixture {
protected:
    // Members are built before the constructor body runs, so form already exists here; the format
    // is still in place before any test calls Form_Load.
    LifecycleTest() { globals.mp3Format = newMp3Format(); }
    frmMain form{parts()};
};

TEST_F(LifecycleTest, LoadPlaysTheMovieSkinsTheWindowMakesTheObjectsThenPushesTheOptions) {
    globals.settings.wavDecodeToCD = true;
    globals.settings.wavNormalize = true;
    globals.settings.mp3SamplingFreq = 7;
    globals.settings.mainDecodePath = "/home/u/Out";
    form.Form_Load();
    EXPECT_EQ(window.actions, (std::vector<std::string>{"load movie /opt/ulvex/mp3towav.qml",
                                                        "load skin /opt/ulvex/mask.png", "apply skin Main"}));
    ASSERT_NE(form.audioWrite(), nullptr);
    ASSERT_NE(form.batch(), nullptr);
    // The option writes carry a fresh writer's format text, so the load itself does not apply the
    // MP3 settings to the writer; frequency index 7 only changes the mp3Sampling write.
    EXPECT_EQ(movie.writes, optionWrites(globals.settings, newAudioFile()->FormatText()));
}

TEST_F(LifecycleTest, CommandsRaisedWhileTheMovieLoadsAreSafe) {
    movie.variables["_root.mp3CurrentBitrate"] = "9";
    // Fires as the movie starts loading, before the form has made its objects, and raises every
    // command there.
    window.observer = [&](const std::string& action) {
        if (action.rfind("load movie", 0) != 0) return;
        for (const char* command : {"mp3optionupdated", "presetupdated", "startconversion", "cancel", "bitrateslider"})
            form.flash_FSCommand(command, "3");
    };
    form.Form_Load();
    // The slider command takes its value from the movie variable, 9, not from the argument 3.
    EXPECT_EQ(globals.settings.mp3BitRateQuality, 9);
    const Writes expected = {{"_root.global_mc.mp3Options.manualsettings.bitratecounter", "128"}};
    EXPECT_EQ(Writes(movie.writes.begin(), movie.writes.begin() + 1), expected);
    // Twelve writes: the bitrate counter, with index 9 shown as 128, and the load's eleven option
    // writes; the other commands wrote nothing.
    EXPECT_EQ(movie.writes.size(), 12u);
}

// An options change after load must not be stored: unloading drops the writer and the batch, ends
// the window with code 0, and leaves no settings value in the registry.
TEST_F(LifecycleTest, UnloadReleasesAndEndsWithoutSaving) {
    form.Form_Load();
    form.flash_FSCommand("mainoptionupdated", "");
    form.Form_Unload();
    EXPECT_EQ(form.audioWrite(), nullptr);
    EXPECT_EQ(form.batch(), nullptr);
    EXPECT_EQ(window.actions.back(), "end 0");
    EXPECT_EQ(registry.getValue(settingsKeyPath, "mainDecodeInSameFolder", "<absent>"), "<absent>");
}

// Only .mp3 and .wav names are kept, in any letter case, joined with | and followed by their
// count; a drop with none of them writes nothing.
TEST_F(LifecycleTest, DroppedMp3AndWavFilesAreListedAndShown) {
    form.Form_Load();
    movie.writes.clear();
    form.lstFiles_OLEDragDrop({"/m/a.MP3", "/m/notes.txt", "/m/c.wav"});
    EXPECT_EQ(movie.writes,
              (Writes{{"_root.global_mc.fileString", "/m/a.MP3|/m/c.wav"}, {"_root.global_mc.newListUpdate", "2"}}));
    movie.writes.clear();
    form.lstFiles_OLEDragDrop({"/m/notes.txt"});
    EXPECT_TRUE(movie.writes.empty());
}

// The whole start over the real steps: settings, load, MP3 settings, show, files, list.
class StartTest : public FormFixture {
protected:
    // Gives the program folder a minimal movie so that Main finds one; the last test removes it.
    StartTest() {
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "mp3towav.qml") << "import QtQuick\nItem {}\n";
    }
    frmMain::Parts startParts() {
        frmMain::Parts p = parts();
        p.programFolder = folder_.string();
        return p;
    }

    // Declared before form because members are built in declaration order, and form is built from
    // startParts, which reads this path.
    std::filesystem::path folder_ = scratch_ / "program";
    frmMain form{startParts()};
    ConverterStartup steps{globals, registry, form, window, dialogs, newMp3Format};
};

// Registry values are stored as text. The observer records the state when the window is shown: the
// frequency message and twelve writes already exist, so the MP3 settings are applied before show
// and the file list comes after it.
TEST_F(StartTest, SettingsThenLoadThenMp3SettingsThenShowThenFilesThenList) {
    registry.createKey(settingsKeyPath);
    registry.setValue(settingsKeyPath, "wavNormalize", "true");
    registry.setValue(settingsKeyPath, "mainDecodePath", "/srv/out");
    registry.setValue(settingsKeyPath, "mp3BitRateQuality", "9");
    // An index outside its table: its message tells when the MP3 settings were applied.
    registry.setValue(settingsKeyPath, "mp3SamplingFreq", "12");
    size_t messagesWhenShown = 0;
    size_t writesWhenShown = 0;
    window.observer = [&](const std::string& action) {
        if (action != "show") return;
        messagesWhenShown = dialogs.messages.size();
        writesWhenShown = movie.writes.size();
    };

    // The program name, the empty argument and the repeated a.mp3 are dropped, leaving two files.
    const char* argv[] = {"tavrik", "/m/a.mp3", "", "/m/b.wav", "/m/a.mp3"};
    ASSERT_TRUE(Main(commandLineFiles(5, argv), folder_.string(), steps, dialogs));

    const std::string folder = folder_.string();
    EXPECT_EQ(window.actions,
              (std::vector<std::string>{"load movie " + folder + "/mp3towav.qml", "load skin " + folder + "/mask.png",
                                        "apply skin Main", "show"}));
    ConversionSettings loaded;
    loaded.wavNormalize = true;
    loaded.mainDecodePath = "/srv/out";
    loaded.mp3BitRateQuality = 9;
    loaded.mp3SamplingFreq = 12;
    EXPECT_EQ(fields(globals.settings), fields(loaded));
    Writes expected = optionWrites(loaded, newAudioFile()->FormatText());
    // Once the settings have reached the writer, the movie describes the format they give.
    expected.emplace_back("_root.mp3PresetText", formatTextAfter(loaded));
    expected.emplace_back("_root.global_mc.fileString", "/m/a.mp3|/m/b.wav");
    expected.emplace_back("_root.global_mc.newListUpdate", "2");
    EXPECT_EQ(movie.writes, expected);
    // The eleven load writes plus the preset text written once the settings reached the writer.
    EXPECT_EQ(writesWhenShown, 12u);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Error in the frequency");
    EXPECT_EQ(messagesWhenShown, 1u);
    EXPECT_EQ(form.audioWrite()->FormatText(), formatTextAfter(loaded));
}

TEST_F(StartTest, TheMovieDescribesTheStoredMp3FormatNotAFreshWritersOne) {
    registry.createKey(settingsKeyPath);
    registry.setValue(settingsKeyPath, "mp3SamplingFreq", "7");
    registry.setValue(settingsKeyPath, "mp3ChannelMode", "0");
    registry.setValue(settingsKeyPath, "mp3BitRateQuality", "11");
    ASSERT_TRUE(Main(TextArray{1, {}}, folder_.string(), steps, dialogs));
    const std::string described = movie.variables["_root.mp3PresetText"];
    EXPECT_EQ(described, formatTextAfter(globals.settings));
    EXPECT_NE(described, newAudioFile()->FormatText());
    // Indices 7, 0 and 11 give 44100 Hz at 192 kbit/s on one channel, which differs from what a
    // fresh writer describes.
    EXPECT_NE(described.find("44100 Hz, 192 kbit/s"), std::string::npos) << described;
}

TEST_F(StartTest, MissingMovieReadsNoSettingsAndLoadsNoWindow) {
    std::filesystem::remove(folder_ / "mp3towav.qml");
    // Without the movie, Main returns false before the form loads: there is no window action, no
    // write and no writer.
    EXPECT_FALSE(Main(TextArray{1, {}}, folder_.string(), steps, dialogs));
    EXPECT_TRUE(window.actions.empty());
    EXPECT_TRUE(movie.writes.empty());
    EXPECT_EQ(form.audioWrite(), nullptr);
}

}  // namespace
}  // namespace ulvex::testing
