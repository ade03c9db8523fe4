#include "custom_registry.h"
#include "desktop_folders.h"
#include "file_manager_entries.h"
#include "frm_setup_form.h"
#include "install_program.h"
#include "modinstall.h"
#include "program_folder.h"
#include "qt_dialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    const ulvex::InstallCommand command = ulvex::installCommandFor(ulvex::argumentText(argc, argv));
    if (command == ulvex::InstallCommand::None) return 0;

    QApplication application(argc, argv);
    ulvex::QtDialogs dialogs;
    ulvex::CustomRegistry registry(dialogs, ulvex::installTitle);
    ulvex::Modinstall modinstall(registry, dialogs);
    ulvex::FileManagerEntries menuEntries(ulvex::programFolder(), ulvex::DesktopFolders::ofUser());
    ulvex::SetupTool tool{modinstall, menuEntries, dialogs, ulvex::thunarIsRunning, ulvex::showSetupFormModal};
    ulvex::runInstall(command, tool);
    return 0;
}
