// tavrik: the converter.
#include "batch_watch.h"
#include "command_line.h"
#include "converter_startup.h"
#include "custom_registry.h"
#include "dbus_desktop_session.h"
#include "frm_main.h"
#include "lame_mp3_format.h"
#include "main_window.h"
#include "one_window.h"
#include "product_names.h"
#include "program_folder.h"
#include "qt_dialogs.h"
#include "qt_event_loop.h"
#include "qt_update_timer.h"
#include "sndfile_lame_audio_file.h"
#include "startup.h"
#include "termination_signals.h"
#include "window_screenshot.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

using namespace ulvex;

namespace {

// Quitting ends the process where it stands: a batch that is letting events run must not go on
// with the objects just released.
void endNow(int exitCode) {
    std::exit(exitCode);
}

void printUsage() {
    std::fputs(
        "Usage: tavrik [OPTION]... [--] [FILE]...\n"
        "Convert MPEG audio files (MP3, MP2, MP1, MPG) to WAV and WAV files to MP3.\n"
        "\n"
        "Opens the converter's window with the FILEs in its list; press Start there to convert them.\n"
        "Only .wav, .mp3, .mp2, .mp1 and .mpg files are listed. When the converter is already open,\n"
        "the FILEs join its list and no second window opens.\n"
        "\n"
        "      --help     display this help and exit\n"
        "      --version  output version information and exit\n"
        "      --         end of options: every argument after it is a file\n",
        stdout);
}

void printVersion() {
    std::printf("tavrik (Ulvex Converter) %d.%d.%d\n", ULVEX_VERSION_MAJOR, ULVEX_VERSION_MINOR, ULVEX_VERSION_PATCH);
}

// The exit status after printing: a full disk or a closed pipe must not pass for success.
int outputWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fputs("tavrik: write error\n", stderr);
    return 1;
}

std::string workingFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

}  // namespace

int main(int argc, char** argv) {
    const ProgramArguments arguments = readProgramArguments(argc, argv);
    if (arguments.request == ProgramRequest::help) {
        printUsage();
        return outputWritten();
    }
    if (arguments.request == ProgramRequest::version) {
        printVersion();
        return outputWritten();
    }
    const std::string here = workingFolder();
    OneWindow oneWindow;
    if (oneWindow.handOver(arguments.files, here, startActivationToken())) return 0;

    // Qt sees only the program's name: "-reverse" or "-style=x.mp3" are files here, not Qt options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    // The shells match the window to its desktop entry by these: its icon, its launcher, its group.
    QGuiApplication::setDesktopFileName(QString::fromStdString(desktopId));
    QCoreApplication::setApplicationName(QString::fromStdString(desktopId));
    QApplication app(qtArgc, qtArgv);
    const std::string folder = programFolder();

    QtDialogs dialogs;
    QtEventLoop events;
    QtUpdateTimer updateTimer;
    CustomRegistry registry(dialogs, applicationTitle);
    ConverterGlobals globals;
    MainWindow window(dialogs, endNow);
    dialogs.setOwner(&window);
    DBusDesktopSession desktop;
    frmMain* listHolder = nullptr;
    BatchWatch movie({
        .movie = window.movie(),
        .desktop = desktop,
        .fileCount = [&listHolder] { return listHolder ? int{listHolder->files().Count()} : 0; },
        .windowActive = [&window] { return window.isActiveWindow(); },
        .bringToFront = [&window](const std::string& token) { window.bringToFront(token); },
    });

    frmMain form({
        .movie = movie,
        .dialogs = dialogs,
        .window = window,
        .events = events,
        .updateTimer = updateTimer,
        .registry = registry,
        .globals = globals,
        .newAudioFile = [] { return std::make_unique<SndfileLameAudioFile>(); },
        .programFolder = folder,
        .version = {ULVEX_VERSION_MAJOR, ULVEX_VERSION_MINOR, ULVEX_VERSION_PATCH},
    });
    listHolder = &form;
    movie.setCommandHandler(
        [&form](const std::string& command, const std::string& args) { form.flash_FSCommand(command, args); });
    const auto unload = [&form, &movie] {
        movie.programEnds();
        form.Form_Unload();
    };
    window.setCloseHandler(unload);
    window.setDropHandler([&form](const std::vector<std::string>& paths) { form.lstFiles_OLEDragDrop(paths); });
    const TerminationSignals terminationSignals(unload);

    ConverterStartup steps(globals, registry, form, window, dialogs, [] { return std::make_unique<LameMp3Format>(); });
    // Listening before the start, which may wait on a message box, frees the next start at once; its
    // files are only taken from the event loop, by then the list can hold them.
    oneWindow.listen([&form, &window](const std::vector<std::string>& files, const std::string& callerFolder,
                                      const std::string& activationToken) {
        window.bringToFront(activationToken);
        form.filesFromAnotherStart(commandLineFiles(files, callerFolder));
    });
    if (!Main(commandLineFiles(arguments.files, here), folder, steps, dialogs)) return 1;

    if (const QString screenshot = qEnvironmentVariable("ULVEX_SCREENSHOT"); !screenshot.isEmpty())
        screenshotOnceShown(window, screenshot);
    return app.exec();
}
