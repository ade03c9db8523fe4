#include "frm_main.h"

#include "mp3_format_steps.h"
#include "option_variables.h"
#include "product_names.h"
#include "settings_persistence.h"
#include "skip_failing_step.h"
#include "text_values.h"

#include <utility>

namespace ulvex {

namespace {

const std::string skinFileName = "/mask.png";

}  // namespace

frmMain::frmMain(Parts parts)
    : movie_(parts.movie),
      dialogs_(parts.dialogs),
      window_(parts.window),
      events_(parts.events),
      updateTimer_(parts.updateTimer),
      registry_(parts.registry),
      globals_(parts.globals),
      settings_(parts.globals.settings),
      newAudioFile_(std::move(parts.newAudioFile)),
      programFolder_(std::move(parts.programFolder)),
      version_(parts.version),
      fileList_(files_, parts.movie, parts.dialogs, applicationTitle) {}

void frmMain::Form_Load() {
    window_.loadMovie(programFolder_ + movieFileName);
    window_.loadSkin(programFolder_ + skinFileName);
    window_.applySkin("Main");
    audioWrite_ = newAudioFile_();
    batch_ = std::make_unique<BatchConverter>(files_, settings_, movie_, dialogs_, events_, updateTimer_,
                                              pooledWorkAhead(0));
    updateFlashOptions();
}

void frmMain::Form_Unload() {
    releaseObjects();
    window_.endProgram(0);
}

void frmMain::saveSettingsAndQuit() {
    saveSettings(registry_, settings_, dialogs_);
    releaseObjects();
    globals_.mp3Format.reset();
    window_.endProgram(0);
}

void frmMain::releaseObjects() {
    if (batch_) batch_->dropOutputAndEnd();
    batch_.reset();
    audioWrite_.reset();
}

void frmMain::startConversion() {
    addWaitingFiles();
    if (batch_) batch_->startConversion();
}

void frmMain::cancelConversion() {
    if (batch_) batch_->cancel();
    // The movie is back at the list; the batch stops at its next check and converts nothing more.
    addWaitingFiles();
}

void frmMain::acknowledgeFinished() {
    if (!addWaitingFiles()) fileList_.updateFlashList();
}

void frmMain::filesFromAnotherStart(const TextArray& files) {
    if (batch_ && batch_->running() && !batch_->cancelRequested()) {
        // The batch walks the list as it stands: files added now would be converted in this run.
        waitingFiles_.push_back(files);
        return;
    }
    fileList_.addFromAnotherStart(files);
}

bool frmMain::addWaitingFiles() {
    if (waitingFiles_.empty() || (batch_ && batch_->running() && !batch_->cancelRequested())) return false;
    for (const TextArray& files : std::exchange(waitingFiles_, {})) fileList_.addCommandLineFiles(files);
    fileList_.updateFlashList();
    fileList_.reportRefused();
    return true;
}

void frmMain::dragWindow() {
    window_.startSystemMove();
}

void frmMain::lstFiles_OLEDragDrop(const std::vector<std::string>& droppedPaths) {
    const int16_t before = files_.Count();
    fileList_.lstFiles_OLEDragDrop(droppedPaths);
    // The list is shown only by the movie: files that went in unseen would be converted unseen.
    if (files_.Count() != before) fileList_.updateFlashList();
}

// Outside readMp3Options a value that does not convert leaves its field as it was.
void frmMain::readWavOptions() {
    readOptions(movie_, OptionGroup::wav, settings_);
}

void frmMain::readMp3Options() {
    readOptions(movie_, OptionGroup::mp3, settings_);
    // A movie may speak while it loads, before the writer exists; the start applies the fields then.
    if (!audioWrite_) return;
    applyMp3Settings(settings_, *globals_.mp3Format, *audioWrite_, dialogs_, skipFailingStep);
    // Otherwise the description would still tell of the format before the change.
    showFormatText();
}

void frmMain::readMainOptions() {
    readOptions(movie_, OptionGroup::main, settings_);
}

void frmMain::showBitrate() {
    const auto index = parseMovieInteger(movie_.GetVariable(MovieVariables::mp3CurrentBitrate));
    if (!index) return;
    movie_.SetVariable(MovieVariables::bitratecounter, std::to_string(bitrateFromIndex(*index, dialogs_)));
}

void frmMain::applyPreset(int16_t preset) {
    if (!audioWrite_) return;
    skipFailingStep([&] { globals_.mp3Format->SelectPreset(preset); });
    audioWrite_->setMp3Format(globals_.mp3Format.get());
    movie_.SetVariable(MovieVariables::mp3presettype, audioWrite_->FormatText());
    showFormatText();
}

void frmMain::browseOutputFolder() {
    // The chooser opens at the folder in use, so that a nearby one is a click away.
    const std::string folder = dialogs_.pickFolder("Output Path", settings_.mainDecodePath);
    if (!folder.empty()) settings_.mainDecodePath = folder;
    movie_.SetVariable(MovieVariables::browseText, settings_.mainDecodePath);
    movie_.SetVariable(MovieVariables::mainOutPath, settings_.mainDecodePath);
}

void frmMain::updateFlashOptions() {
    writeOptions(movie_, OptionGroup::wav, settings_);
    writeOptions(movie_, OptionGroup::mp3, settings_);
    showFormatText();
    writeOptions(movie_, OptionGroup::main, settings_);
}

void frmMain::showFormatText() {
    movie_.SetVariable(MovieVariables::mp3PresetText, audioWrite_->FormatText());
}

}  // namespace ulvex
