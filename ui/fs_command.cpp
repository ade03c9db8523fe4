/*
 * Routes the movie's commands to the main window's procedures through a fixed table of names.
 * flash_FSCommand lowercases the command, takes the first entry whose name equals it and runs that
 * entry with the arguments. A name that is not in the table is shown in a message box instead.
 */
#include "frm_main.h"

#include "ascii_text.h"
#include "product_names.h"
#include "text_values.h"

#include <algorithm>

namespace ulvex {

// One table entry: the lowercase name the movie sends, and a function without captures that runs
// it on the form.
struct frmMain::Command {
    const char* name;
    void (*run)(frmMain& form, const std::string& args);
};

// The movie's commands in the order they are compared.
const frmMain::Command frmMain::commands[] = {
    {"mini", [](frmMain& f, const std::string&) { f.window_.minimize(); }},
    {"drag", [](frmMain& f, const std::string&) { f.dragWindow(); }},
    {"quit", [](frmMain& f, const std::string&) { f.saveSettingsAndQuit(); }},
    {"wavoptionupdated", [](frmMain& f, const std::string&) { f.readWavOptions(); }},
    {"mp3optionupdated", [](frmMain& f, const std::string&) { f.readMp3Options(); }},
    {"bitrateslider", [](frmMain& f, const std::string&) { f.showBitrate(); }},
    {"presetupdated",
     [](frmMain& f, const std::string& args) {
         // Arguments that do not parse as an integer leave the preset as it was, and nothing is
         // reported.
         if (const auto preset = parseMovieInteger(args)) f.applyPreset(*preset);
     }},
    {"browse", [](frmMain& f, const std::string&) { f.browseOutputFolder(); }},
    {"startconversion", [](frmMain& f, const std::string&) { f.startConversion(); }},
    {"addfile", [](frmMain& f, const std::string&) { f.fileList_.addFilesFromDialog(); }},
    {"removefile", [](frmMain& f, const std::string&) { f.fileList_.removeSelectedFile(); }},
    {"removeall", [](frmMain& f, const std::string&) { f.fileList_.clearFileList(); }},
    {"cancel", [](frmMain& f, const std::string&) { f.cancelConversion(); }},
    {"userpressok", [](frmMain& f, const std::string&) { f.acknowledgeFinished(); }},
    {"help",
     [](frmMain& f, const std::string&) {
         const std::string page = f.programFolder_ + "/ulvex.html";
         // The failure callback holds its own copy of the page path, because it may run after this
         // command has returned.
         f.window_.openWithDesktop(page, [&f, page] {
             f.dialogs_.messageBox("The help could not be opened: no program for web pages took it. It is the page " +
                                       page + "; open it in a web browser.",
                                   applicationTitle, MessageButtons::Ok, MessageIcon::None);
         });
     }},
    {"about",
     [](frmMain& f, const std::string&) {
         const ProgramVersion& v = f.version_;
         f.movie_.SetVariable(MovieVariables::aboutText, "Version " + std::to_string(v.major) + "." +
                                                               std::to_string(v.minor) + ".0." +
                                                               std::to_string(v.revision));
     }},
    {"mainoptionupdated", [](frmMain& f, const std::string&) { f.readMainOptions(); }},
};

void frmMain::flash_FSCommand(const std::string& command, const std::string& args) {
    // Only the command is lowercased, and every name in the table is lowercase, so
    // "StartConversion" matches "startconversion".
    const std::string lowered = asciiLower(command);
    const auto match =
        std::find_if(std::begin(commands), std::end(commands), [&](const Command& c) { return lowered == c.name; });
    if (match == std::end(commands)) {
        // An unknown command is shown as it came in, with its original case.
        dialogs_.messageBox(command, applicationTitle, MessageButtons::Ok, MessageIcon::None);
        return;
    }
    match->run(*this, args);
}

}  // namespace ulvex
