// The file managers' menu entries written into a temporary HOME, then read back by the real
// parsers: GLib's key-file reader and command-line splitter (as Nemo, Thunar and PCManFM-Qt use
// them), gio launch for the desktop-entry Exec lines, /bin/sh for Thunar's commands and the scripts,
// desktop-file-validate, update-mime-database and gio info. The program folder holds every
// character that is hard to quote.
#include "desktop_folders.h"
#include "file_manager_entries.h"
#include "glib_parsers.h"
#include "menu_entry_texts.h"
#include "program_runs.h"
#include "quoting.h"
#include "scratch_desktop.h"
#include "text_files.h"

#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace ulvex {
namespace {

namespace fs = std::filesystem;
using testing::ArgvRecorder;
using testing::GLibParsers;
using testing::runStatus;
using testing::ScratchDesktop;

const std::string hardCharacters = "blank 'single' \"double\" $HOME `date` back\\slash & ;semi #hash ünï";

// The selected files' folder: as awkward, except that no blank stands before a '#', which GLib's
// splitter takes as the start of a comment even when the blank is escaped, as Nemo escapes it.
const std::string musicFolderName = "music 'single' \"double\" $HOME `date` back\\slash & ;semi#hash ünï";

// Selected files with names as awkward as the program folder's, in every letter case.
const std::vector<std::string> selectedNames = {"a b.mp3",  "it's \"q\".MP3", "$x `y` \\z %F.wav",
                                                "#h;&.Mpg", "ünï.mp1",        "plain.mp2"};

unsigned modeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The Exec line exactly as written in the file (the first one).
std::string writtenExecLine(const std::string& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Exec=", 0) == 0) return line;
    return "";
}

// The <command> of our action in uca.xml, through an XML reader.
std::string thunarCommand(const std::string& ucaPath) {
    QString text = QString::fromStdString(readTextFile(ucaPath).value_or(""));
    if (text.startsWith(QStringLiteral("<?xml"))) text.remove(0, text.indexOf(QStringLiteral("?>")) + 2);
    QXmlStreamReader reader(text);
    std::string command;
    std::string id;
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (!reader.isStartElement()) continue;
        if (reader.name() == QLatin1String("command")) command = reader.readElementText().toStdString();
        if (reader.name() == QLatin1String("unique-id")) id = reader.readElementText().toStdString();
        if (id == thunarActionId && !command.empty()) return command;
        if (reader.name() == QLatin1String("action")) command.clear(), id.clear();
    }
    return "";
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class MenuEntries : public ::testing::TestWithParam<std::string> {
protected:
    MenuEntries()
        : programFolder_(desktop_.root() / ("program " + GetParam())),
          musicFolder_(desktop_.root() / musicFolderName),
          recorder_(programFolder_, desktop_.root()),
          entries_(programFolder_.string(), DesktopFolders::ofUser()) {
        fs::create_directories(musicFolder_);
        for (const std::string& name : selectedNames) {
            std::ofstream((musicFolder_ / name).string()) << "x";
            selected_.push_back((musicFolder_ / name).string());
        }
    }

    // Starts a command line split the way GLib splits it, as Nemo and PCManFM-Qt do.
    std::vector<std::string> startSplit(const std::string& commandLine) {
        recorder_.reset();
        const auto argv = glib_.shellParseArgv(commandLine);
        if (!argv) return {"(GLib cannot split: " + commandLine + ")"};
        runStatus(*argv);
        return recorder_.arguments();
    }

    ScratchDesktop desktop_;
    fs::path programFolder_;
    fs::path musicFolder_;
    ArgvRecorder recorder_;
    FileManagerEntries entries_;
    std::vector<std::string> selected_;
    GLibParsers glib_;
};

TEST_P(MenuEntries, EveryFileIsWrittenWithItsModeAndOurMarker) {
    const MenuEntriesOutcome outcome = entries_.install();
    EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
    const std::vector<std::pair<std::string, unsigned>> files = {
        {entries_.serviceMenuPath(), 0755}, {entries_.nemoActionPath(), 0644},    {entries_.nautilusScriptPath(), 0755},
        {entries_.cajaScriptPath(), 0755},  {entries_.pcmanfmActionPath(), 0644}, {entries_.mimePackagePath(), 0644},
    };
    for (const auto& [path, mode] : files) {
        EXPECT_EQ(modeOf(path), mode) << path;
        EXPECT_NE(readTextFile(path).value_or("").find(menuEntryMarker), std::string::npos) << path;
    }
    const auto key = [this](const std::string& path, const char* group, const char* name) {
        return glib_.keyFileString(path, group, name).value_or("(missing)");
    };
    const std::string kde = entries_.serviceMenuPath();
    EXPECT_EQ(key(kde, "Desktop Entry", "Type"), "Service");
    EXPECT_EQ(key(kde, "Desktop Entry", "MimeType"), "audio/mpeg;audio/mp2;audio/x-wav;video/mpeg;");
    EXPECT_EQ(key(kde, "Desktop Entry", "X-KDE-Priority"), "TopLevel");
    EXPECT_EQ(key(kde, "Desktop Action ulvexConvert", "Name"), "Convert to ....");
    const std::string nemo = entries_.nemoActionPath();
    EXPECT_EQ(key(nemo, "Nemo Action", "Name"), "Convert to ....");
    EXPECT_EQ(key(nemo, "Nemo Action", "Extensions"), "mp3;mp2;mp1;mpg;wav;");
    EXPECT_EQ(key(nemo, "Nemo Action", "Selection"), "notnone");
    const std::string pcmanfm = entries_.pcmanfmActionPath();
    EXPECT_EQ(key(pcmanfm, "Desktop Entry", "Type"), "Action");
    EXPECT_EQ(key(pcmanfm, "X-Action-Profile convert", "MimeTypes"), "audio/*;video/mpeg;");
    EXPECT_EQ(occurrences(readTextFile(entries_.thunarActionsPath()).value_or(""), thunarActionId), 1u);
    // GLib and KDE cannot start a program whose path holds a '%': the entries go through a link.
    EXPECT_EQ(fs::is_symlink(entries_.converterLinkPath()), GetParam().find('%') != std::string::npos);
    entries_.uninstall();
    EXPECT_FALSE(fs::exists(fs::symlink_status(entries_.converterLinkPath())));
}

TEST_P(MenuEntries, DesktopEntryExecLinesStartTheConverterThroughGio) {
    entries_.install();
    for (const std::string& entry : {entries_.serviceMenuPath(), entries_.pcmanfmActionPath()}) {
        const std::string probe = (desktop_.root() / "probe.desktop").string();
        std::ofstream(probe) << "[Desktop Entry]\nType=Application\nName=probe\n" << writtenExecLine(entry) << "\n";
        recorder_.reset();
        std::vector<std::string> argv = {"gio", "launch", probe};
        argv.insert(argv.end(), selected_.begin(), selected_.end());
        ASSERT_EQ(runStatus(argv), 0) << writtenExecLine(entry);
        EXPECT_EQ(recorder_.arguments(), selected_) << entry;
    }
}

TEST_P(MenuEntries, NemoActionStartsTheConverterAsNemoExpandsIt) {
    entries_.install();
    const std::string exec = glib_.keyFileString(entries_.nemoActionPath(), "Nemo Action", "Exec").value_or("");
    // Nemo puts each path in place of %F with quotes, tabs and backslashes escaped by a backslash,
    // line breaks quoted, and (EscapeSpaces=true) blanks escaped; then GLib splits the line.
    std::string paths;
    for (const std::string& path : selected_) {
        if (!paths.empty()) paths += ' ';
        for (const char c : path) {
            if (c == '\'' || c == '"' || c == '\t' || c == '\\' || c == ' ') paths += '\\';
            paths += c;
        }
    }
    const size_t token = exec.find("%F");
    ASSERT_NE(token, std::string::npos) << exec;
    ASSERT_EQ(exec.find('%'), token) << "Nemo stops at the first '%' that is no token: " << exec;
    EXPECT_EQ(startSplit(exec.substr(0, token) + paths + exec.substr(token + 2)), selected_);
}

TEST_P(MenuEntries, PcmanfmActionStartsTheConverterAsLibfmQtExpandsIt) {
    entries_.install();
    const std::string exec =
        glib_.keyFileString(entries_.pcmanfmActionPath(), "X-Action-Profile convert", "Exec").value_or("");
    // libfm-qt: %F becomes the shell-quoted paths, %% a '%', other codes nothing; GLib splits the line.
    std::string expanded;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '%') {
            expanded += exec[i];
        } else if (++i < exec.size() && exec[i] == '%') {
            expanded += '%';
        } else if (i < exec.size() && exec[i] == 'F') {
            for (size_t k = 0; k < selected_.size(); ++k) expanded += (k ? " " : "") + glib_.shellQuote(selected_[k]);
        }
    }
    EXPECT_EQ(startSplit(expanded), selected_);
}

TEST_P(MenuEntries, ThunarActionStartsTheConverterAsThunarExpandsIt) {
    entries_.install();
    const std::string command = thunarCommand(entries_.thunarActionsPath());
    ASSERT_FALSE(command.empty());
    // Thunar: %F becomes the shell-quoted paths, %% a '%'; /bin/sh -c runs the line.
    std::string expanded;
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] != '%' || i + 1 == command.size()) {
            expanded += command[i];
        } else if (command[++i] == '%') {
            expanded += '%';
        } else if (command[i] == 'F') {
            for (size_t k = 0; k < selected_.size(); ++k) expanded += (k ? " " : "") + glib_.shellQuote(selected_[k]);
        }
    }
    recorder_.reset();
    runStatus({"/bin/sh", "-c", expanded});
    EXPECT_EQ(recorder_.arguments(), selected_);
}

TEST_P(MenuEntries, ScriptsMakeTheRelativeNamesAbsolute) {
    entries_.install();
    // GNOME Files and Caja start the script in the viewed folder with names relative to it.
    std::vector<std::string> relative = selectedNames;
    relative.back() = selected_.back();  // an absolute one passes unchanged
    for (const std::string& script : {entries_.nautilusScriptPath(), entries_.cajaScriptPath()}) {
        recorder_.reset();
        std::vector<std::string> argv = {script};
        argv.insert(argv.end(), relative.begin(), relative.end());
        ASSERT_EQ(runStatus(argv, musicFolder_.string()), 0) << script;
        EXPECT_EQ(recorder_.arguments(), selected_) << script;
    }
}

INSTANTIATE_TEST_SUITE_P(ProgramFolder, MenuEntries,
                         ::testing::Values("every hard character %percent " + hardCharacters,
                                           "all but percent " + hardCharacters),
                         [](const ::testing::TestParamInfo<std::string>& folder) {
                             return std::string(folder.index == 0 ? "HoldingAPercent" : "WithoutAPercent");
                         });

}  // namespace
}  // namespace ulvex
