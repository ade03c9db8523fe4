/*
 * Runs Main against RecordingSteps, which logs each step as text, to check the order of startup.
 * Every run first creates the MP3 format and two keys. If the movie file mp3towav.qml is absent
 * from the folder, Main stops there with a message and returns false. Otherwise the settings and
 * window load, any files go to intilaizeForm before the window shows, and updateFlashList follows.
 */
#include "startup.h"
#include "fake_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ulvex {
namespace {

// Each override only appends its step name, and for intilaizeForm the number of names, so the
// tests can compare whole call sequences.
class RecordingSteps final : public StartupSteps {
public:
    void createMp3Format() override { calls.push_back("createMp3Format"); }
    void createKey(const std::string& keyPath) override { calls.push_back("createKey " + keyPath); }
    void loadSettings() override { calls.push_back("loadSettings"); }
    void loadMainWindow() override { calls.push_back("loadMainWindow"); }
    void intilaizeForm(const TextArray& files) override {
        calls.push_back("intilaizeForm " + std::to_string(files.elements.size()));
    }
    void showMainWindow() override { calls.push_back("showMainWindow"); }
    void updateFlashList() override { calls.push_back("updateFlashList"); }

    std::vector<std::string> calls;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs from sharing one folder; TearDown removes it after
        // each test.
        folder = std::filesystem::temp_directory_path() / ("ulvex-startup-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Writes a minimal QML item; without this file Main stops before loadSettings.
    void placeMovie() { std::ofstream(folder / "mp3towav.qml") << "import QtQuick\nItem {}\n"; }

    std::filesystem::path folder;
    RecordingSteps steps;
    testing::FakeDialogs dialogs;
};

// The prefix every run begins with, the failing one included.
const std::vector<std::string> kKeys = {
    "createMp3Format",
    "createKey HKEY_LOCAL_MACHINE\\Software\\Zorvik-UlvexConversion",
    "createKey HKEY_LOCAL_MACHINE\\Software\\Zorvik-UlvexConversion\\Settings",
};

// The skin message is a single Ok box with the stop icon, and loadSettings never runs.
TEST_F(StartupTest, MissingMovieStopsBeforeTheSettingsWithTheMessage) {
    EXPECT_FALSE(Main(TextArray{1, {"/a.mp3"}}, folder.string(), steps, dialogs));
    EXPECT_EQ(steps.calls, kKeys);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "The skin file not found Please reinstall the program");
    EXPECT_EQ(dialogs.messages[0].caption, "Ulvex Converter");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
}

// With no names, neither intilaizeForm nor updateFlashList is called.
TEST_F(StartupTest, WithoutFilesTheWindowOpensAndTheMovieIsNotTold) {
    placeMovie();
    EXPECT_TRUE(Main(TextArray{1, {}}, folder.string(), steps, dialogs));
    auto expected = kKeys;
    expected.insert(expected.end(), {"loadSettings", "loadMainWindow", "showMainWindow"});
    EXPECT_EQ(steps.calls, expected);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(StartupTest, FilesGoIntoTheListBeforeTheWindowShowsAndTheListIsSentAfter) {
    placeMovie();
    EXPECT_TRUE(Main(TextArray{1, {"/a.mp3", "/b.wav"}}, folder.string(), steps, dialogs));
    auto expected = kKeys;
    expected.insert(expected.end(),
                    {"loadSettings", "loadMainWindow", "intilaizeForm 2", "showMainWindow", "updateFlashList"});
    EXPECT_EQ(steps.calls, expected);
}

// Main passes all 32768 names on uncapped, leaving the limit to the list itself.
TEST_F(StartupTest, MoreNamesThanTheListHoldsStillReachTheList) {
    placeMovie();
    EXPECT_TRUE(Main(TextArray{1, std::vector<std::string>(32767 + 1, "/a.mp3")}, folder.string(), steps, dialogs));
    auto expected = kKeys;
    expected.insert(expected.end(),
                    {"loadSettings", "loadMainWindow", "intilaizeForm 32768", "showMainWindow", "updateFlashList"});
    EXPECT_EQ(steps.calls, expected);
}

}  // namespace
}  // namespace ulvex
