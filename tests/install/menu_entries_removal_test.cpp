// What install and uninstall leave behind: a user's own Thunar actions and scripts untouched, one
// entry each after two installs, nothing of ours after an uninstall, refusals with a clear message.
#include "desktop_folders.h"
#include "file_manager_entries.h"
#include "menu_entry_texts.h"
#include "program_runs.h"
#include "scratch_desktop.h"
#include "text_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ulvex {
namespace {

namespace fs = std::filesystem;
using testing::ArgvRecorder;
using testing::capture;
using testing::ErrorOutput;
using testing::runStatus;
using testing::ScratchDesktop;

// The system's default uca.xml as Thunar itself writes such files: its declaration with the
// encoding first, a document type, one action.
const std::string systemUcaXml =
    "<?xml encoding=\"UTF-8\" version=\"1.0\"?>\n"
    "<!DOCTYPE actions [\n  <!ELEMENT actions (action)+>\n]>\n"
    "<actions>\n"
    "<action>\n\t<icon>utilities-terminal</icon>\n\t<name>Open Terminal Here</name>\n"
    "\t<unique-id>1111111111111111-1</unique-id>\n"
    "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
    "\t<description>Example for a custom action</description>\n\t<patterns>*</patterns>\n"
    "\t<startup-notify/>\n\t<directories/>\n</action>\n"
    "</actions>\n";

// Fixture giving each test its own scratch desktop. desktop_ is declared before recorder_, so it
// is built first; the constructor's initializer reads desktop_.root() for recorder_, and reversing
// the two declarations would read an unbuilt desktop_.
class MenuEntriesRemoval : public ::testing::Test {
protected:
    // The recorder gets the same program folder that entries() writes into, so the last test finds
    // what the recorder records by putting that folder on the PATH.
    MenuEntriesRemoval() : recorder_(programFolder(), desktop_.root()) {}

    fs::path programFolder() const { return desktop_.root() / "program"; }
    // Builds a new object on each call; a test that installs and then uninstalls keeps one copy so
    // both calls see the same paths.
    FileManagerEntries entries() const {
        return FileManagerEntries(programFolder().string(), DesktopFolders::ofUser());
    }
    // Creates the parent folders first, because folders such as nautilus/scripts do not exist in a
    // fresh scratch desktop; an existing file is overwritten.
    void write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << text;
    }
    // The type as the GTK file managers (GIO) and the Qt ones (QMimeDatabase) see it.
    std::string gioType(const std::string& path) {
        // Error output is dropped so only the attribute listing comes back; callers search it with
        // find because it holds more than the bare type.
        return capture({"gio", "info", "-a", "standard::content-type", path}, ErrorOutput::dropped).output;
    }
    // Compared exactly, including the trailing line break, e.g. "audio/mpeg\n".
    std::string qtType(const std::string& path) { return capture({ULVEX_QT_MIME_TYPE, path}).output; }

    ScratchDesktop desktop_;
    ArgvRecorder recorder_;
};

// Plants a user's uca.xml, two scripts and a Nemo action, installs twice, uninstalls twice, and
// checks that only our files came and went.
TEST_F(MenuEntriesRemoval, TheUsersOwnEntriesStayAndOursGoEntirely) {
    FileManagerEntries ours = entries();
    const std::string userUca = systemUcaXml;
    const std::string userScript = desktop_.dataHome() + "/nautilus/scripts/Rotate pictures";
    const std::string userCajaScript = desktop_.configHome() + "/caja/scripts/Something else";
    const std::string userNemoAction = desktop_.dataHome() + "/nemo/actions/mine.nemo_action";
    write(ours.thunarActionsPath(), userUca);
    write(userScript, "#!/bin/sh\necho mine\n");
    write(userCajaScript, "#!/bin/sh\necho mine too\n");
    write(userNemoAction, "[Nemo Action]\nName=Mine\n");

    // Run 0 must change uca.xml and run 1 must find it already done, so the install is idempotent.
    for (int run = 0; run < 2; ++run) {
        const MenuEntriesOutcome outcome = ours.install();
        EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
        EXPECT_EQ(outcome.thunarActionsChanged, run == 0) << "the second install changes nothing";
    }
    // value_or("") turns a missing file into an empty text, so the finds below fail rather than
    // throw.
    const std::string withOurs = readTextFile(ours.thunarActionsPath()).value_or("");
    EXPECT_NE(withOurs.find("1111111111111111-1"), std::string::npos);
    // Equal first and last positions mean the id occurs at most once, so two installs did not add
    // a second action.
    EXPECT_EQ(withOurs.find(thunarActionId), withOurs.rfind(thunarActionId)) << "one action of ours";
    // Exactly two entries: the user's script plus ours; a second copy of ours would make three.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(desktop_.dataHome() + "/nautilus/scripts"), fs::directory_iterator()), 2);

    const MenuEntriesOutcome outcome = ours.uninstall();
    EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
    EXPECT_TRUE(outcome.thunarActionsChanged);
    // Each file of ours is checked by path, and the path is printed when it is still there.
    for (const std::string& path : {ours.serviceMenuPath(), ours.nemoActionPath(), ours.nautilusScriptPath(),
                                    ours.cajaScriptPath(), ours.pcmanfmActionPath(), ours.mimePackagePath()})
        EXPECT_FALSE(fs::exists(path)) << path;
    // The optional compares equal only if the file exists and matches exactly, so an emptied or
    // deleted uca.xml fails.
    EXPECT_EQ(readTextFile(ours.thunarActionsPath()), userUca) << "uca.xml is back byte for byte";
    EXPECT_EQ(readTextFile(userScript), "#!/bin/sh\necho mine\n");
    EXPECT_EQ(readTextFile(userCajaScript), "#!/bin/sh\necho mine too\n");
    EXPECT_EQ(readTextFile(userNemoAction), "[Nemo Action]\nName=Mine\n");
    EXPECT_FALSE(ours.uninstall().thunarActionsChanged) << "a second uninstall finds nothing to do";
}

// No uca.xml in the config home, only the system one under configDirs; install must start from
// that copy rather than from an empty file.
TEST_F(MenuEntriesRemoval, ThunarsDefaultActionsAreKeptForAUserWithoutUcaXml) {
    write(desktop_.configDirs() + "/Thunar/uca.xml", systemUcaXml);
    FileManagerEntries ours = entries();
    EXPECT_TRUE(ours.install().thunarActionsChanged);
    const std::string written = readTextFile(ours.thunarActionsPath()).value_or("");
    // rfind(prefix, 0) == 0 is a starts-with test: the written file begins with the system text up
    // to "</actions>", so the default action is kept and ours follows it.
    EXPECT_EQ(written.rfind(systemUcaXml.substr(0, systemUcaXml.find("</actions>")), 0), 0u) << written;
    EXPECT_NE(written.find(thunarActionId), std::string::npos);
    ours.uninstall();
    EXPECT_EQ(readTextFile(ours.thunarActionsPath()), systemUcaXml);
}

// A malformed uca.xml and a foreign file at our script path: install reports both, script first
// and then uca.xml, and changes neither; uninstall also spares the script.
TEST_F(MenuEntriesRemoval, AnUnreadableUcaXmlOrAForeignFileIsLeftAloneAndNamed) {
    FileManagerEntries ours = entries();
    write(ours.thunarActionsPath(), "<actions><action>");
    write(ours.nautilusScriptPath(), "#!/bin/sh\necho the user's own\n");
    const MenuEntriesOutcome outcome = ours.install();
    ASSERT_EQ(outcome.problems.size(), 2u);
    EXPECT_NE(outcome.problems[0].find(ours.nautilusScriptPath()), std::string::npos);
    EXPECT_NE(outcome.problems[1].find("uca.xml"), std::string::npos);
    EXPECT_EQ(readTextFile(ours.thunarActionsPath()), "<actions><action>");
    ours.uninstall();
    EXPECT_EQ(readTextFile(ours.nautilusScriptPath()), "#!/bin/sh\necho the user's own\n");
}

// A line break in the program folder is refused with one problem that shows the break as '?', and
// nothing is created under the data or config homes.
TEST_F(MenuEntriesRemoval, AProgramFolderWithAControlCharacterIsRefused) {
    FileManagerEntries ours((desktop_.root() / "line\nbreak").string(), DesktopFolders::ofUser());
    const MenuEntriesOutcome outcome = ours.install();
    ASSERT_EQ(outcome.problems.size(), 1u);
    EXPECT_NE(outcome.problems[0].find("control character"), std::string::npos);
    EXPECT_NE(outcome.problems[0].find("line?break"), std::string::npos);
    EXPECT_FALSE(fs::exists(desktop_.dataHome()));
    EXPECT_FALSE(fs::exists(desktop_.configHome()));
}

// The sample's bytes are only filler; since the type differs between install and uninstall, it
// comes from what install writes, which uninstall removes again.
TEST_F(MenuEntriesRemoval, Mp1FilesAreMpegAudioWhileInstalled) {
    const std::string sample = (desktop_.root() / "layer one.mp1").string();
    std::ofstream(sample) << std::string(64, '\x5a');
    FileManagerEntries ours = entries();
    ours.install();
    EXPECT_NE(gioType(sample).find("audio/mpeg"), std::string::npos) << gioType(sample);
    EXPECT_EQ(qtType(sample), "audio/mpeg\n");
    ours.uninstall();
    EXPECT_EQ(gioType(sample).find("audio/mpeg"), std::string::npos) << gioType(sample);
    EXPECT_NE(qtType(sample), "audio/mpeg\n");
}

// desktop-file-validate prints nothing for a valid file, so the captured output must be empty.
TEST_F(MenuEntriesRemoval, TheApplicationMenuEntryIsValidAndStartsTheConverter) {
    EXPECT_EQ(capture({"desktop-file-validate", ULVEX_LAUNCHER_ENTRY}, ErrorOutput::captured).output, "");
    // Started as the menu starts it: tavrik found on the PATH, all files in one call.
    const std::string path = programFolder().string() + ":" + std::getenv("PATH");
    const std::vector<std::string> files = {"/music/one two.mp3", "/music/three.WAV"};
    // Cleared first so only this launch is compared; equal lists show that every file arrived in
    // one call, in order and unchanged.
    recorder_.reset();
    std::vector<std::string> argv = {"env", "PATH=" + path, "gio", "launch", ULVEX_LAUNCHER_ENTRY};
    argv.insert(argv.end(), files.begin(), files.end());
    // env puts the program folder ahead of the inherited PATH for gio and what it starts.
    ASSERT_EQ(runStatus(argv), 0);
    EXPECT_EQ(recorder_.arguments(), files);
}

}  // namespace
}  // namespace ulvex
