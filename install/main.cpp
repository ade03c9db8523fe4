/*
 * Turns the command line into an install command and stops at once when there is none. Otherwise
 * it builds the Qt application and a setup tool from the registry-backed context-menu installer,
 * the file-manager menu entries and the dialogs, then runs the command through it. The termination
 * handler closes whichever modal widget is active.
 */
#include "custom_registry.h"
#include "desktop_folders.h"
#include "file_manager_entries.h"
#include "frm_setup_form.h"
#include "install_program.h"
#include "modinstall.h"
#include "program_folder.h"
#include "qt_dialogs.h"
#include "termination_signals.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    const ulvex::InstallCommand command = ulvex::installCommandFor(ulvex::argumentText(argc, argv));
    // This returns before QApplication is constructed, so nothing of the GUI is set up for this
    // case.
    if (command == ulvex::InstallCommand::None) return 0;

    QApplication application(argc, argv);
    // A termination request closes the window or message on screen, as the user closing it would.
    ulvex::TerminationSignals termination([] {
        if (QWidget* shown = QApplication::activeModalWidget()) shown->close();
    });
    ulvex::QtDialogs dialogs;
    ulvex::CustomRegistry registry(dialogs, ulvex::installTitle);
    ulvex::Modinstall modinstall(registry);
    ulvex::FileManagerEntries menuEntries(ulvex::programFolder(), ulvex::DesktopFolders::ofUser());
    ulvex::SetupTool tool{modinstall, menuEntries, dialogs, ulvex::thunarIsRunning, ulvex::showSetupFormModal};
    ulvex::runInstall(command, tool);
    return 0;
}
