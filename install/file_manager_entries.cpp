/*
 * Writes and removes the per-user menu entries through which file managers start the converter.
 * install first settles which path the entries start: the program itself, or a link to it when its
 * folder holds a '%'. It then writes each entry file unless a file without our marker already sits
 * there, reruns update-mime-database and merges our action into Thunar's uca.xml. uninstall
 * removes only marked files and our Thunar action, then the link. Problems are gathered as
 * messages in MenuEntriesOutcome for the caller to show.
 */
#include "file_manager_entries.h"

#include "menu_entry_texts.h"
#include "program_icon.h"
#include "quoting.h"
#include "tag_text.h"
#include "text_files.h"
#include "thunar_actions.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

// Hands this process's environment, PATH included, to update-mime-database.
extern char** environ;

namespace ulvex {

namespace fs = std::filesystem;

namespace {

const std::string entryFileName = "ulvex-converter";

// An absent or unreadable file is never treated as ours.
bool isOurs(const std::string& path) {
    const auto text = readTextFile(path);
    return text && text->find(menuEntryMarker) != std::string::npos;
}

// Control characters are shown as '?' so the message itself stays readable.
std::string printable(const std::string& path) {
    // Works on a copy byte by byte, so the length stays the same.
    std::string shown = path;
    for (char& c : shown)
        if (holdsControlCharacter(std::string(1, c))) c = '?';
    return shown;
}

}  // namespace

FileManagerEntries::FileManagerEntries(std::string programFolder, DesktopFolders folders)
    : programFolder_(std::move(programFolder)), folders_(std::move(folders)) {}

std::string FileManagerEntries::serviceMenuPath() const {
    return folders_.dataHome + "/kio/servicemenus/" + entryFileName + ".desktop";
}
std::string FileManagerEntries::nemoActionPath() const {
    return folders_.dataHome + "/nemo/actions/" + entryFileName + ".nemo_action";
}
std::string FileManagerEntries::nautilusScriptPath() const {
    return folders_.dataHome + "/nautilus/scripts/" + menuEntryName;
}
std::string FileManagerEntries::cajaScriptPath() const {
    return folders_.configHome + "/caja/scripts/" + menuEntryName;
}
std::string FileManagerEntries::pcmanfmActionPath() const {
    return folders_.dataHome + "/file-manager/actions/" + entryFileName + ".desktop";
}
std::string FileManagerEntries::thunarActionsPath() const {
    return folders_.configHome + "/Thunar/uca.xml";
}
std::string FileManagerEntries::mimePackagePath() const {
    return folders_.dataHome + "/mime/packages/" + entryFileName + ".xml";
}
std::string FileManagerEntries::converterLinkPath() const {
    return folders_.dataHome + "/ulvex/tavrik";
}

// Uninstall passes an empty program and icon, because it uses only the paths.
std::vector<FileManagerEntries::EntryFile> FileManagerEntries::entryFiles(const std::string& program,
                                                                          const std::string& icon) const {
    // Plasma refuses to run a service menu without its run bit.
    return {
        {serviceMenuPath(), kdeServiceMenuText(program, icon), 0755},
        {nemoActionPath(), nemoActionText(program, icon), 0644},
        {nautilusScriptPath(), fileManagerScriptText(program), 0755},
        {cajaScriptPath(), fileManagerScriptText(program), 0755},
        {pcmanfmActionPath(), pcmanfmActionText(program, icon), 0644},
        {mimePackagePath(), mimePackageText(), 0644},
    };
}

std::string FileManagerEntries::converterToStart(MenuEntriesOutcome& outcome) const {
    std::string program = programFolder_ + "/tavrik";
    // An empty return tells install to write nothing; the reason is already in outcome.
    if (holdsControlCharacter(program) || !tags::isUtf8(program)) {
        outcome.problems.push_back("The program folder \"" + printable(programFolder_) +
                                   "\" holds a control character or is not UTF-8 text, so no file manager "
                                   "can start the converter from it: the right-click menu entries were not "
                                   "written. Move the program to another folder and run install -i again.");
        return "";
    }
    std::error_code error;
    std::string link = converterLinkPath();
    // Without a '%' the entries start the program directly, and a link left by an earlier install
    // is dropped. Only a symlink is removed there, never a real file.
    if (program.find('%') == std::string::npos) {
        if (fs::is_symlink(link, error)) fs::remove(link, error);
        return program;
    }
    // A link only helps if its own path is free of '%' and is printable UTF-8.
    if (link.find('%') != std::string::npos || holdsControlCharacter(link) || !tags::isUtf8(link)) {
        outcome.problems.push_back("The program folder \"" + programFolder_ +
                                   "\" holds a '%', which the file managers cannot start a program from, and "
                                   "the folder for a link to it, \"" +
                                   printable(link) +
                                   "\", holds one too: the right-click menu entries were not written.");
        return "";
    }
    // These two steps share `error` with create_symlink, whose result alone decides success. The
    // remove clears an old link so that create_symlink does not fail on an existing path.
    fs::create_directories(fs::path(link).parent_path(), error);
    fs::remove(link, error);
    fs::create_symlink(program, link, error);
    if (error) {
        outcome.problems.push_back("Could not make the link " + link + ": " + error.message());
        return "";
    }
    return link;
}

MenuEntriesOutcome FileManagerEntries::install() {
    MenuEntriesOutcome outcome;
    const std::string program = converterToStart(outcome);
    if (program.empty()) return outcome;
    const std::string icon = programIconPath(programFolder_);
    for (const EntryFile& entry : entryFiles(program, icon)) {
        // A foreign file at one of our paths is never overwritten. A missing file, or one of ours,
        // is written with the entry's mode.
        if (fs::exists(entry.path) && !isOurs(entry.path)) {
            outcome.problems.push_back(entry.path + " belongs to someone else and was left as it is.");
            continue;
        }
        if (const FileWrite write = writeTextFileReplacing(entry.path, entry.text, entry.mode); !write.written())
            outcome.problems.push_back(write.problem);
    }
    // Runs even when some entry files failed, so that whichever MIME package is on disk gets
    // registered.
    updateMimeDatabase(outcome);
    installThunarAction(program, icon, outcome);
    return outcome;
}

MenuEntriesOutcome FileManagerEntries::uninstall() {
    MenuEntriesOutcome outcome;
    std::error_code error;
    for (const EntryFile& entry : entryFiles("", "")) {
        if (!isOurs(entry.path)) continue;
        // remove returns false without an error when the file is already gone, which is not
        // reported.
        if (!fs::remove(entry.path, error) && error)
            outcome.problems.push_back("Could not remove " + entry.path + ": " + error.message());
    }
    updateMimeDatabase(outcome);
    uninstallThunarAction(outcome);
    std::string link = converterLinkPath();
    // Only a symlink is removed, so a real file the user put there stays.
    if (fs::is_symlink(link, error)) {
        fs::remove(link, error);
        fs::remove(fs::path(link).parent_path(), error);  // only when it is left empty
    }
    return outcome;
}

void FileManagerEntries::installThunarAction(const std::string& program, const std::string& icon,
                                             MenuEntriesOutcome& outcome) const {
    const std::string path = thunarActionsPath();
    auto current = readTextFile(path);
    // A new uca.xml gets 0644. An existing one keeps its own permission bits.
    unsigned mode = 0644;
    if (current) {
        std::error_code error;
        mode = static_cast<unsigned>(fs::status(path, error).permissions() & fs::perms::all);
    } else {
        // A user without uca.xml sees the system's default actions: keep them.
        for (const std::string& dir : folders_.configDirs)
            if ((current = readTextFile(dir + "/Thunar/uca.xml"))) break;
        if (!current) current = emptyUcaXml;
    }
    // An empty result means the text could not be parsed as an action list, and nothing is
    // written.
    const auto updated = ucaWithOurAction(*current, thunarActionId, thunarActionXml(program, icon));
    if (!updated) {
        outcome.problems.push_back(path + " cannot be read as Thunar's list of actions; it was left as it is.");
        return;
    }
    // An existing file that already holds exactly our action is left alone. When the user has no
    // uca.xml, it is written even if the text is unchanged, so that the user gets a copy of their
    // own.
    if (fs::exists(path) && *updated == *current) return;
    if (const FileWrite write = writeTextFileReplacing(path, *updated, mode); write.written())
        outcome.thunarActionsChanged = true;
    else
        outcome.problems.push_back(write.problem);
}

void FileManagerEntries::uninstallThunarAction(MenuEntriesOutcome& outcome) const {
    const std::string path = thunarActionsPath();
    const auto current = readTextFile(path);
    // Without a user uca.xml there is nothing of ours to remove.
    if (!current) return;
    const auto updated = ucaWithoutOurAction(*current, thunarActionId);
    if (!updated) {
        outcome.problems.push_back(path + " cannot be read as Thunar's list of actions; it was left as it is.");
        return;
    }
    // Unchanged text means our action was not there, so nothing is written and
    // thunarActionsChanged stays false.
    if (*updated == *current) return;
    std::error_code error;
    const auto mode = static_cast<unsigned>(fs::status(path, error).permissions() & fs::perms::all);
    if (const FileWrite write = writeTextFileReplacing(path, *updated, mode); write.written())
        outcome.thunarActionsChanged = true;
    else
        outcome.problems.push_back(write.problem);
}

void FileManagerEntries::updateMimeDatabase(MenuEntriesOutcome& outcome) const {
    const std::string mimeFolder = folders_.dataHome + "/mime";
    std::error_code error;
    // Runs only when a packages folder exists. After uninstall it still runs, so the database
    // drops what our removed package declared.
    if (!fs::is_directory(mimeFolder + "/packages", error)) return;
    const char* argv[] = {"update-mime-database", mimeFolder.c_str(), nullptr};
    pid_t child = 0;
    int status = 0;
    // Counted as failure: the tool cannot be started, waitpid fails, a signal ends the tool or it
    // exits non-zero. waitpid blocks until the tool ends.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        outcome.problems.push_back("update-mime-database " + mimeFolder +
                                   " did not succeed: .mp1 files may not be recognised as MPEG audio.");
}

// Scans /proc for a process named Thunar or thunar whose /proc entry belongs to this process's
// real user id. If /proc cannot be opened, the answer is false.
bool thunarIsRunning() {
    std::error_code error;
    const uid_t me = getuid();
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        std::ifstream comm(process.path() / "comm");
        std::string name;
        // Entries that are not processes have no readable comm and are skipped here.
        if (!std::getline(comm, name) || (name != "Thunar" && name != "thunar")) continue;
        struct stat info {};
        if (stat(process.path().c_str(), &info) == 0 && info.st_uid == me) return true;
    }
    return false;
}

}  // namespace ulvex
