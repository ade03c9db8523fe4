#include "converter_startup.h"

#include "mp3_format_steps.h"
#include "settings_persistence.h"
#include "skip_failing_step.h"

namespace ulvex {

ConverterStartup::ConverterStartup(ConverterGlobals& globals, CustomRegistry& registry, frmMain& form,
                                   WindowControl& window, Dialogs& dialogs, Mp3FormatFactory newMp3Format)
    : globals_(globals),
      registry_(registry),
      form_(form),
      window_(window),
      dialogs_(dialogs),
      newMp3Format_(std::move(newMp3Format)) {
    // A store that another program holds must not keep the window from appearing.
    registry_.limitBusyWait(kStartBusyWait);
}

void ConverterStartup::createMp3Format() {
    if (!globals_.mp3Format) globals_.mp3Format = newMp3Format_();
}

void ConverterStartup::createKey(const std::string& keyPath) {
    registry_.createKey(keyPath);
}

void ConverterStartup::loadSettings() {
    readSettings(registry_, globals_.settings);
    registry_.limitBusyWait(std::nullopt);
    loadMainWindow();
    // A stored value the format refuses must not stop the start.
    applyMp3Settings(globals_.settings, *globals_.mp3Format, *form_.audioWrite(), dialogs_, skipFailingStep);
    // The window was loaded before the settings reached the writer: its description was a fresh
    // writer's, not that of the format the MP3 files will have.
    form_.showFormatText();
}

void ConverterStartup::loadMainWindow() {
    if (loaded_) return;
    loaded_ = true;
    form_.Form_Load();
}

void ConverterStartup::intilaizeForm(const TextArray& files) {
    // What is left out is told once the window shows the list (updateFlashList).
    form_.fileList().addCommandLineFiles(files);
}

void ConverterStartup::showMainWindow() {
    window_.showWindow();
}

void ConverterStartup::updateFlashList() {
    form_.fileList().updateFlashList();
    form_.fileList().reportRefused();
}

}  // namespace ulvex
