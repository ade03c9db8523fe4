#pragma once

#include "desktop_folders.h"

#include <string>
#include <vector>

namespace ulvex {

// What one run of the menu-entry writers did: problems to tell the user (one line each), and
// whether Thunar's shared action list was changed (a running Thunar sees that only after a restart).
struct MenuEntriesOutcome {
    std::vector<std::string> problems;
    bool thunarActionsChanged = false;
};

// The "Convert to ...." entries of the file managers, for the current user: a KDE service menu, a
// Nemo action, GNOME Files and Caja scripts, a PCManFM-Qt action, our action in Thunar's uca.xml,
// and a MIME package giving *.mp1 the type audio/mpeg. Each starts the converter in the program
// folder with all selected files in one call.
class FileManagerEntries {
public:
    FileManagerEntries(std::string programFolder, DesktopFolders folders);

    MenuEntriesOutcome install();
    // Removes exactly what install() writes: files carrying our marker line and our Thunar action.
    MenuEntriesOutcome uninstall();

    std::string serviceMenuPath() const;
    std::string nemoActionPath() const;
    std::string nautilusScriptPath() const;
    std::string cajaScriptPath() const;
    std::string pcmanfmActionPath() const;
    std::string thunarActionsPath() const;
    std::string mimePackagePath() const;
    // Where the entries point when the program folder holds a '%', which GLib and KDE cannot start.
    std::string converterLinkPath() const;

private:
    struct EntryFile {
        std::string path;
        std::string text;
        unsigned mode;
    };
    std::vector<EntryFile> entryFiles(const std::string& program, const std::string& icon) const;
    std::string converterToStart(MenuEntriesOutcome& outcome) const;
    void installThunarAction(const std::string& program, const std::string& icon, MenuEntriesOutcome& outcome) const;
    void uninstallThunarAction(MenuEntriesOutcome& outcome) const;
    void updateMimeDatabase(MenuEntriesOutcome& outcome) const;

    std::string programFolder_;
    DesktopFolders folders_;
};

// True when a Thunar of this user is running (it reads uca.xml only when it starts).
bool thunarIsRunning();

}  // namespace ulvex
