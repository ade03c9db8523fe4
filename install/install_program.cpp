/*
 * Parses the setup tool's command line and carries out install or uninstall through the parts held
 * in SetupTool. Install registers the context menus, writes the file-manager entries, shows every
 * problem in one message box and then always shows the setup window.
 */
#include "install_program.h"

#include "ascii_text.h"
#include "file_manager_entries.h"
#include "modinstall.h"

namespace ulvex {

namespace {

void reportProblems(const MenuEntriesOutcome& outcome, Dialogs& dialogs) {
    if (outcome.problems.empty()) return;
    std::string text;
    // Problems are separated by a blank line: two problems give "A\n\nB".
    for (const std::string& problem : outcome.problems) text += (text.empty() ? "" : "\n\n") + problem;
    dialogs.messageBox(text, installTitle, MessageButtons::Ok, MessageIcon::Stop);
}

}  // namespace

std::string argumentText(int argc, const char* const* argv) {
    std::string text;
    // argv[0] is skipped: {"tavrik", "-I"} gives "-I".
    for (int i = 1; i < argc; ++i) text += (i > 1 ? " " : "") + std::string(argv[i]);
    return text;
}

InstallCommand installCommandFor(const std::string& argumentText) {
    // Only ASCII letters are lowered, so "-I" matches, while blanks around it or extra words do
    // not.
    const std::string lower = asciiLower(argumentText);
    if (lower == "-i") return InstallCommand::Install;
    if (lower == "-u") return InstallCommand::Uninstall;
    return InstallCommand::None;
}

void runInstall(InstallCommand command, SetupTool& tool) {
    if (command == InstallCommand::Install) {
        // The success message only once everything is in place; otherwise one box of what failed.
        const RegistrationOutcome registration = tool.modinstall.installContextMenus();
        MenuEntriesOutcome outcome = tool.menuEntries.install();
        // The registration problem is put first, so it heads the message box.
        if (!registration.problem.empty()) outcome.problems.insert(outcome.problems.begin(), registration.problem);
        reportProblems(outcome, tool.dialogs);
        // The success box needs both an empty problem list and an actual registration.
        if (outcome.problems.empty() && registration.registered)
            tool.dialogs.messageBox(registeredMessage, installTitle, MessageButtons::Ok, MessageIcon::None);
        // The notice appears only when uca.xml was changed and this user's Thunar is running,
        // because Thunar reads that file only when it starts.
        const bool thunarMustRestart = outcome.thunarActionsChanged && tool.thunarRunning();
        tool.showSetupForm(thunarMustRestart ? thunarRestartNotice : "");
    } else if (command == InstallCommand::Uninstall) {
        // Uninstall reports only the file-manager entries' problems and shows no window.
        tool.modinstall.uninstallContextMenus();
        reportProblems(tool.menuEntries.uninstall(), tool.dialogs);
    }
}

}  // namespace ulvex
