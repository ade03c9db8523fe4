// The registration through the real registry store in a temporary XDG_CONFIG_HOME, driven through
// the same command-line entry as the program, one row per situation.
#include "modinstall.h"
#include "custom_registry.h"
#include "desktop_folders.h"
#include "fake_dialogs.h"
#include "file_manager_entries.h"
#include "install_program.h"
#include "scratch_desktop.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ulvex {
namespace {

using testing::FakeDialogs;
using testing::ScratchDesktop;

// Prefix of every registry path these rows use; the escaped backslash is a single path separator.
const std::string classes = "HKEY_CLASSES_ROOT\\";

// For example, handlerKey("M") gives HKEY_CLASSES_ROOT\M\ShellEx\ContextMenuHandlers\Pelmark, the
// key whose default value the rows compare with handlerClassId.
std::string handlerKey(const std::string& type) {
    return classes + type + "\\ShellEx\\ContextMenuHandlers\\Pelmark";
}

// Everything one row sees: the store, the messages and how often the window was shown.
struct Situation {
    // desktop and dialogs are declared before registry, whose initializer uses both, so this order
    // must stay.
    ScratchDesktop desktop;
    FakeDialogs dialogs;
    CustomRegistry registry{dialogs, installTitle, desktop.storePath()};
    int windowsShown = 0;

    // Each run builds a new Modinstall and entries over the same registry, dialogs and counter, so
    // effects build up across a row's runs.
    void run(const std::string& argumentText) {
        Modinstall modinstall(registry);
        FileManagerEntries entries(desktop.root().string() + "/program", DesktopFolders::ofUser());
        // The second callback counts each time the window is shown; rows check that count.
        SetupTool tool{modinstall, entries, dialogs, [] { return false; },
                       [this](const std::string&) { ++windowsShown; }};
        runInstall(installCommandFor(argumentText), tool);
    }
    // A key can be opened exactly when deleting a value that is not there reports "".
    bool keyExists(const std::string& path) { return registry.deleteValue(path, "no such value") == ""; }
    // Reads ContextMenu<n> from the record key, e.g. record(2) reads ContextMenu2; the rows expect
    // "Error" where no such value exists.
    std::string record(int n) { return registry.getValue(recordKeyPath, "ContextMenu" + std::to_string(n)); }
    // Makes an extension key whose default (empty-named) value names its file type.
    void pointExtension(const std::string& extension, const std::string& type) {
        registry.createKey(classes + extension);
        registry.setValue(classes + extension, "", type);
    }
    // All four MPEG extensions get mpegType and .wav gets wavType.
    void pointAll(const std::string& mpegType, const std::string& wavType) {
        for (const char* extension : {".mp3", ".mp2", ".mp1", ".mpg"}) pointExtension(extension, mpegType);
        pointExtension(".wav", wavType);
    }
    // Each bool adds 0 or 1, so only boxes with this exact text, caption "install" and an Ok
    // button are counted.
    size_t registrationMessages() const {
        size_t count = 0;
        for (const auto& shown : dialogs.messages)
            count +=
                shown.text == registeredMessage && shown.caption == "install" && shown.buttons == MessageButtons::Ok;
        return count;
    }
};

// One situation: optional setup (an empty function is skipped), argument texts run in order, then
// the checks.
struct Row {
    const char* name;
    std::function<void(Situation&)> arrange;
    std::vector<std::string> runs;
    std::function<void(Situation&)> check;
};

const std::vector<Row> rows = {
    {"UpperCaseIActsAsI",
     {},
     {"-I"},
     [](Situation& s) {
         // With no extension typed, "-I" registers like "-i": the product type is the only record
         // value and a single success message and window follow.
         EXPECT_EQ(s.record(1), productFileType);
         EXPECT_EQ(s.record(2), "Error");
         EXPECT_EQ(s.registrationMessages(), 1u);
         EXPECT_EQ(s.windowsShown, 1);
     }},
    {"EmptyAndOtherArgumentsDoNothing",
     {},
     {"", "-i x", "-x", "/i", "i", "-u -i", " -i"},
     [](Situation& s) {
         // None of these texts starts anything: an extra argument, a wrong prefix, a leading blank
         // or two options all map to no command, and the store stays empty.
         EXPECT_FALSE(s.keyExists(recordKeyPath));
         EXPECT_FALSE(s.keyExists(classes + ".mp3"));
         EXPECT_TRUE(s.dialogs.messages.empty());
         EXPECT_EQ(s.windowsShown, 0);
     }},
    {"TwoExtensionsOfOneTypeGiveOneRecordValue",
     [](Situation& s) {
         // .mp3 and .mp2 share one type, so it is recorded once; the untyped rest share the
         // product type as the second value.
         s.pointExtension(".mp3", "mpegfile");
         s.pointExtension(".mp2", "mpegfile");
     },
     {"-i"},
     [](Situation& s) {
         EXPECT_EQ(s.record(1), "mpegfile");
         EXPECT_EQ(s.record(2), productFileType);
         EXPECT_EQ(s.record(3), "Error");
     }},
    {"ExtensionsWithoutTypeGetTheProductType",
     [](Situation& s) {
         // .mpg keeps its key without a default value and .wav loses its key; both end up pointing
         // at the product type, which gets its description and handler.
         s.pointAll("M", "W");
         s.registry.deleteValue(classes + ".mpg", "");
         s.registry.deleteKey(classes + ".wav");
     },
     {"-i"},
     [](Situation& s) {
         EXPECT_EQ(s.registry.getValue(classes + ".mpg", ""), productFileType);
         EXPECT_EQ(s.registry.getValue(classes + ".wav", ""), productFileType);
         EXPECT_EQ(s.registry.getValue(classes + productFileType, ""), "UlvexConversion file");
         EXPECT_EQ(s.record(1), "M");
         EXPECT_EQ(s.record(2), productFileType);
         EXPECT_EQ(s.registry.getValue(handlerKey(productFileType), ""), handlerClassId);
     }},
    {"WavAndMpegTypesAreRecordedInExtensionOrder",
     [](Situation& s) { s.pointAll("M", "W"); },
     {"-i"},
     [](Situation& s) {
         // Values follow extension order, .mp3's type before .wav's; with every extension typed,
         // no product type key is created.
         EXPECT_EQ(s.record(1), "M");
         EXPECT_EQ(s.record(2), "W");
         EXPECT_EQ(s.record(3), "Error");
         EXPECT_EQ(s.registry.getValue(handlerKey("M"), ""), handlerClassId);
         EXPECT_EQ(s.registry.getValue(handlerKey("W"), ""), handlerClassId);
         EXPECT_FALSE(s.keyExists(classes + productFileType));
     }},
    {"UninstallRemovesHandlersAndRecordButKeepsTheRest",
     [](Situation& s) {
         // The .mpg key exists but without a default value, so install points it at the product
         // type.
         s.pointAll("M", "W");
         s.pointExtension(".mpg", "");
         s.registry.deleteValue(classes + ".mpg", "");
     },
     {"-i", "-u"},
     [](Situation& s) {
         // Uninstall removes only the Pelmark keys and keeps their ContextMenuHandlers parents,
         // the record key and the product type and its .mpg pointing.
         for (const char* type : {"M", "W", "UlvexConversion.File"}) {
             EXPECT_FALSE(s.keyExists(handlerKey(type))) << type;
             EXPECT_TRUE(s.keyExists(classes + type + "\\ShellEx\\ContextMenuHandlers")) << type;
         }
         EXPECT_EQ(s.record(1), "Error");
         EXPECT_EQ(s.record(2), "Error");
         EXPECT_EQ(s.record(3), "Error");
         EXPECT_TRUE(s.keyExists(recordKeyPath));
         EXPECT_EQ(s.registry.getValue(classes + productFileType, ""), "UlvexConversion file");
         EXPECT_EQ(s.registry.getValue(classes + ".mpg", ""), productFileType);
     }},
    {"AGapInTheRecordEndsIt",
     [](Situation& s) {
         // The record has ContextMenu1 and ContextMenu3 but no ContextMenu2.
         s.pointAll("M", "W");
         s.registry.createKey(recordKeyPath);
         s.registry.setValue(recordKeyPath, "ContextMenu1", "M");
         s.registry.setValue(recordKeyPath, "ContextMenu3", "W");
         for (const char* type : {"M", "W"}) {
             s.registry.createKey(handlerKey(type));
             s.registry.setValue(handlerKey(type), "", handlerClassId);
         }
     },
     {"-u"},
     [](Situation& s) {
         // Uninstall stops at the gap: M's handler and value go, while ContextMenu3 and W's
         // handler stay.
         EXPECT_FALSE(s.keyExists(handlerKey("M")));
         EXPECT_EQ(s.record(1), "Error");
         EXPECT_EQ(s.record(3), "W");
         EXPECT_EQ(s.registry.getValue(handlerKey("W"), ""), handlerClassId);
         // With ContextMenu1 removed the record now begins with a gap, so a fresh read finds no
         // types.
         Modinstall modinstall(s.registry);
         EXPECT_TRUE(modinstall.readRegisteredTypes().empty());
     }},
    {"ALowerCaseIdentifierCountsAsCorrect",
     [](Situation& s) {
         // A first run registers; then W's class id is stored in lower case.
         s.pointAll("M", "W");
         s.run("-i");
         std::string lower = handlerClassId;
         // The cast to unsigned char keeps std::tolower within its defined input range.
         for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         s.registry.setValue(handlerKey("W"), "", lower);
     },
     {"-i"},
     [](Situation& s) {
         // The lower-case id still counts as registered, so the second run shows only the window.
         EXPECT_EQ(s.registrationMessages(), 1u);  // from the first run only
         EXPECT_EQ(s.windowsShown, 2);
     }},
    {"AnotherClassMakesItRegisterAgain",
     [](Situation& s) {
         s.pointAll("M", "W");
         s.run("-i");
         // Any class id other than handlerClassId counts as foreign.
         s.registry.setValue(handlerKey("W"), "", "{00000000-0000-0000-0000-000000000000}");
     },
     {"-i"},
     [](Situation& s) {
         // The foreign id makes the second run register again, overwrite it and show a second
         // success message.
         EXPECT_EQ(s.registrationMessages(), 2u);
         EXPECT_EQ(s.registry.getValue(handlerKey("W"), ""), handlerClassId);
         EXPECT_EQ(s.windowsShown, 2);
     }},
    {"ASecondRunOnAnUnchangedStoreShowsOnlyTheWindow",
     [](Situation& s) { s.pointAll("M", "W"); },
     {"-i", "-i"},
     [](Situation& s) {
         // Nothing changed between the runs, so the second shows the window without a message.
         EXPECT_EQ(s.registrationMessages(), 1u);
         EXPECT_EQ(s.windowsShown, 2);
     }},
    {"WithoutTheRecordKeyInstallCreatesItSoUninstallRemovesAll",
     {},
     {"-i", "-u"},
     [](Situation& s) {
         // Install created the record key, so uninstall clears its values and the product handler
         // but keeps the key itself.
         EXPECT_TRUE(s.keyExists(recordKeyPath));
         EXPECT_EQ(s.record(1), "Error");
         EXPECT_FALSE(s.keyExists(handlerKey(productFileType)));
         EXPECT_EQ(s.registrationMessages(), 1u);
         EXPECT_EQ(s.windowsShown, 1);
     }},
};

// Lets gtest print a Row by its name rather than its bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class ModinstallTest : public ::testing::TestWithParam<Row> {};

// Each row gets a fresh Situation; after the row's own checks, every message shown must be the
// success text.
TEST_P(ModinstallTest, Behaves) {
    Situation situation;
    const Row& row = GetParam();
    if (row.arrange) row.arrange(situation);
    for (const std::string& argumentText : row.runs) situation.run(argumentText);
    row.check(situation);
    for (const auto& shown : situation.dialogs.messages)
        EXPECT_EQ(shown.text, registeredMessage) << "no other message is expected";
}

INSTANTIATE_TEST_SUITE_P(Install, ModinstallTest, ::testing::ValuesIn(rows), ulvex::testing::RowName());

// Records each message with whether the file managers' entries were in place when it showed.
class EntriesWhenShown final : public Dialogs {
public:
    // Dialogs double that notes, for each message box, whether the file at entryPath_ already
    // existed.
    explicit EntriesWhenShown(std::string entryPath) : entryPath_(std::move(entryPath)) {}
    // Always answers Ok, so the install never waits on a choice.
    MessageAnswer messageBox(const std::string& text, const std::string&, MessageButtons, MessageIcon icon) override {
        shown.push_back({text, icon, std::filesystem::exists(entryPath_)});
        return MessageAnswer::Ok;
    }
    std::string showOpen(const OpenFileRequest&) override { return ""; }
    std::string pickFolder(const std::string&, const std::string&) override { return ""; }

    struct Shown {
        std::string text;
        MessageIcon icon;
        bool entriesWritten;
    };
    std::vector<Shown> shown;

private:
    std::string entryPath_;
};

// Normal case: one success box, shown after the entries exist. With a foreign file at our script
// path: one Stop box naming that path and no success box.
TEST(InstallMessages, SuccessOnlyAfterRegistrationAndEntriesElseOneStopBox) {
    const struct {
        const char* name;
        bool foreignScript;  // a file of the user's own where our GNOME Files script goes
    } cases[] = {{"everything written", false}, {"an entry refused", true}};
    for (const auto& row : cases) {
        ScratchDesktop desktop;
        FileManagerEntries entries(desktop.root().string() + "/program", DesktopFolders::ofUser());
        // The service menu file stands for the entries; its existence is sampled when a box
        // appears.
        EntriesWhenShown dialogs(entries.serviceMenuPath());
        if (row.foreignScript) {
            std::filesystem::create_directories(std::filesystem::path(entries.nautilusScriptPath()).parent_path());
            std::ofstream(entries.nautilusScriptPath()) << "#!/bin/sh\n";
        }
        CustomRegistry registry(dialogs, installTitle, desktop.storePath());
        Modinstall modinstall(registry);
        SetupTool tool{modinstall, entries, dialogs, [] { return false; }, [](const std::string&) {}};
        runInstall(InstallCommand::Install, tool);

        // Exactly one box in both cases, so a refusal must replace the success message, not follow
        // it.
        ASSERT_EQ(dialogs.shown.size(), 1u) << row.name;
        const auto& box = dialogs.shown.front();
        if (row.foreignScript) {
            EXPECT_EQ(box.icon, MessageIcon::Stop) << row.name;
            EXPECT_NE(box.text.find(entries.nautilusScriptPath()), std::string::npos) << box.text;
        } else {
            EXPECT_EQ(box.text, registeredMessage);
            EXPECT_TRUE(box.entriesWritten) << "the message came before the entries were written";
        }
    }
}

// argumentText joins argv from index 1 with single blanks, e.g. {"install", "-i", "x"} gives "-i
// x", which names no command; "-U" alone maps to Uninstall.
TEST(InstallCommandLine, JoinsArgumentsWithSingleBlanks) {
    const char* argv[] = {"install", "-i", "x"};
    EXPECT_EQ(argumentText(3, argv), "-i x");
    EXPECT_EQ(installCommandFor(argumentText(3, argv)), InstallCommand::None);
    const char* one[] = {"install", "-U"};
    EXPECT_EQ(installCommandFor(argumentText(2, one)), InstallCommand::Uninstall);
}

}  // namespace
}  // namespace ulvex
