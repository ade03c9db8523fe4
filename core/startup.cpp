#include "startup.h"

#include "file_system.h"
#include "settings_key.h"

namespace ulvex {

bool Main(const TextArray& commandLineFiles, const std::string& programFolder, StartupSteps& steps, Dialogs& dialogs) {
    steps.createMp3Format();
    steps.createKey(productKeyPath);
    steps.createKey(settingsKeyPath);
    if (!fs::fileExists(programFolder + movieFileName)) {
        dialogs.messageBox("The skin file not found Please reinstall the program", applicationTitle, MessageButtons::Ok,
                           MessageIcon::Stop);
        return false;
    }
    steps.loadSettings();
    steps.loadMainWindow();
    // Not safeUBound: past 32,767 names it reads 0, and the list would stay empty without a word.
    const bool namesGiven = !commandLineFiles.empty();
    if (namesGiven) steps.intilaizeForm(commandLineFiles);
    steps.showMainWindow();
    if (namesGiven) steps.updateFlashList();
    return true;
}

}  // namespace ulvex
