#pragma once

#include "dialogs.h"

#include <functional>
#include <string>

namespace ulvex {

class Modinstall;
class FileManagerEntries;

enum class InstallCommand { None, Install, Uninstall };

// The arguments after the program name joined by single blanks.
std::string argumentText(int argc, const char* const* argv);
// "-i" or "-u" in any letter case; anything else, "-i x" among it, is no command.
InstallCommand installCommandFor(const std::string& argumentText);

// The parts one run of the setup tool works with; the program wires the real ones.
struct SetupTool {
    Modinstall& modinstall;
    FileManagerEntries& menuEntries;
    Dialogs& dialogs;
    std::function<bool()> thunarRunning;
    // Shows frmsetupForm with an optional notice and returns when it has been closed.
    std::function<void(const std::string& notice)> showSetupForm;
};

inline const std::string thunarRestartNotice =
    "Thunar is running: quit it (thunar -q) and start it again to see \"Convert to ....\" in its menu.";

void runInstall(InstallCommand command, SetupTool& tool);

}  // namespace ulvex
