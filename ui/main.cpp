// tavrik: the converter.
#include "command_line.h"
#include "converter_startup.h"
#include "custom_registry.h"
#include "frm_main.h"
#include "lame_mp3_format.h"
#include "main_window.h"
#include "pellux_mp3_decoder.h"
#include "program_folder.h"
#include "qt_dialogs.h"
#include "qt_event_loop.h"
#include "qt_update_timer.h"
#include "sndfile_lame_audio_file.h"
#include "startup.h"
#include "termination_signals.h"
#include "window_screenshot.h"

#include <QApplication>

#include <cstdlib>

using namespace ulvex;

namespace {

// Quitting ends the process where it stands: a batch that is letting events run must not go on
// with the objects just released.
void endNow(int exitCode) {
    std::exit(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string folder = programFolder();

    QtDialogs dialogs;
    QtEventLoop events;
    QtUpdateTimer updateTimer;
    CustomRegistry registry(dialogs, applicationTitle);
    ConverterGlobals globals;
    MainWindow window(dialogs, endNow);
    dialogs.setOwner(&window);

    frmMain form({
        .movie = window.movie(),
        .dialogs = dialogs,
        .window = window,
        .events = events,
        .updateTimer = updateTimer,
        .registry = registry,
        .globals = globals,
        .newAudioFile = [] { return std::make_unique<SndfileLameAudioFile>(); },
        .newDecoder = [&events] { return std::make_unique<PelluxMp3Decoder>(events); },
        .programFolder = folder,
        .version = {ULVEX_VERSION_MAJOR, ULVEX_VERSION_MINOR, ULVEX_VERSION_PATCH},
    });
    window.movie().setCommandHandler(
        [&form](const std::string& command, const std::string& args) { form.flash_FSCommand(command, args); });
    window.setCloseHandler([&form] { form.Form_Unload(); });
    window.setDropHandler([&form](const std::vector<std::string>& paths) { form.lstFiles_OLEDragDrop(paths); });
    const TerminationSignals terminationSignals([&form] { form.Form_Unload(); });

    ConverterStartup steps(globals, registry, form, window, dialogs, [] { return std::make_unique<LameMp3Format>(); });
    if (!Main(commandLineFiles(argc, argv), folder, steps, dialogs)) return 1;

    if (const QString screenshot = qEnvironmentVariable("ULVEX_SCREENSHOT"); !screenshot.isEmpty())
        screenshotOnceShown(window, screenshot);
    return app.exec();
}
