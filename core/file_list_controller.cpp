/*
 * Keeps the file list, the movie's copy of it and the user's messages in step. Names from the
 * command line, the open dialog or a drop go through append(). append() sets aside names that
 * cannot be listed and notes when the list is full. reportRefused() then tells the user of every
 * name set aside since it last ran, and clears them. updateFlashList() sends the whole list to the
 * movie as one "|"-joined string, which is why listable() refuses names that hold "|" or line
 * breaks.
 */
#include "file_list_controller.h"

#include "ascii_text.h"
#include "command_line.h"
#include "file_system.h"
#include "text_values.h"

#include <algorithm>
#include <unordered_set>

namespace ulvex {

namespace {

// The movie splits its copy of the list at "|" and shows one line per entry.
bool listable(const std::string& path) {
    return path.find_first_of("|\r\n") == std::string::npos;
}

}  // namespace

FileListController::FileListController(FileList& list, MovieHost& movie, Dialogs& dialogs, std::string caption)
    : list_(list), movie_(movie), dialogs_(dialogs), caption_(std::move(caption)) {}

void FileListController::intilaizeForm(const TextArray& arg) {
    addCommandLineFiles(arg);
    // The movie's list is not sent here; only what was refused is reported.
    reportRefused();
}

void FileListController::addCommandLineFiles(const TextArray& arg) {
    // A set, not checkForRedundant: tens of thousands of names would take quadratic time.
    std::unordered_set<std::string> listed(list_.entries().begin(), list_.entries().end());
    for (int64_t i = 1; i <= arg.upperBound(); ++i) {
        const std::string& path = arg.at(i);
        // File managers whose entries cannot be limited by type hand over whatever was selected.
        if (!convertibleByExtension(path)) {
            unconvertible_.push_back(path);
            continue;
        }
        // A duplicate is skipped silently.
        if (listed.count(path) != 0) continue;
        if (list_.full()) {
            overflowed_ = true;
            continue;
        }
        // The name is marked as seen before append() runs, so a name that append() refuses is not
        // tried again in this call.
        listed.insert(path);
        append(path);
    }
}

void FileListController::addFromAnotherStart(const TextArray& files) {
    addCommandLineFiles(files);
    // The movie's list is refreshed before the messages are shown.
    updateFlashList();
    reportRefused();
}

bool FileListController::checkForRedundant(const std::string& Filename) const {
    const auto& entries = list_.entries();
    // A linear search, so adding many files through this check takes quadratic time.
    return std::find(entries.begin(), entries.end(), Filename) != entries.end();
}

void FileListController::updateFlashList() {
    // An empty list clears the movie's list; an empty string is never sent to it.
    if (list_.Count() == 0) {
        clearFileList();
        return;
    }
    std::string s = list_.Text(1);
    for (int32_t i = 2; i <= list_.Count(); ++i) s += "|" + list_.Text(i);
    movie_.SetVariable(MovieVariables::fileString, s);
    // The count tells the movie that the list has changed.
    movie_.SetVariable(MovieVariables::newListUpdate, std::to_string(list_.Count()));
}

TextArray FileListController::GetArrayOfFilenames(const std::string& sFilenames) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        // A multi-selection comes back as folder\0name\0name. For example, "d\0a.mp3\0b.mp3" gives
        // "d/a.mp3" and "d/b.mp3".
        const auto nul = sFilenames.find('\0', start);
        parts.push_back(sFilenames.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
        if (nul == std::string::npos) break;
        start = nul + 1;
    }
    // A single path is placed at position 1 behind an empty position 0, which addFilesToList skips
    // because it is empty.
    if (parts.size() == 1) return TextArray{0, {"", parts[0]}};
    TextArray files{0, {}};
    for (size_t i = 1; i < parts.size(); ++i) files.elements.push_back(parts[0] + "/" + parts[i]);
    return files;
}

void FileListController::addFilesFromDialog() {
    const TextArray files = showOpenFileDialog("Open Input Audio or Video File");
    if (safeUBound(files) > 0) addFilesToList(files);
}

TextArray FileListController::showOpenFileDialog(const std::string& title) {
    OpenFileRequest request;
    request.maxFileSize = 9000;
    request.multiSelect = true;
    request.title = title;
    request.filter =
        std::string() + "All Supported files (*.wav;*.mp1;*.mp2;*.mp3;*.mpg;)|*.wav;*.mp1;*.mp2;*.mp3;*.mpg;|";
    request.initialFolder = lastFolder_;
    const std::string fileName = dialogs_.showOpen(request);
    // An empty answer from the dialog, such as a cancelled dialog, gives an empty array.
    if (fileName.empty()) return TextArray{};
    return GetArrayOfFilenames(fileName);
}

void FileListController::addFilesToList(const TextArray& files) {
    for (int64_t i = files.lowerBound; i <= files.upperBound(); ++i) {
        const std::string& file = files.at(i);
        // Empty entries and names already listed are skipped; other refusals are left to append().
        if (!file.empty() && !checkForRedundant(file)) append(file);
    }
    reportRefused();
    updateFlashList();
}

void FileListController::removeSelectedFile() {
    if (list_.Count() == 0) return;
    // Not a number: k stays 0, so the first entry goes.
    const int32_t k = parseMovieInteger(movie_.GetVariable(MovieVariables::currItem)).value_or(0);
    list_.Remove(k + 1);
    updateFlashList();
}

void FileListController::clearFileList() {
    // The movie is told to clear its list as well as the list itself being emptied.
    movie_.SetVariable(MovieVariables::clearList, "true");
    list_.Clear();
}

void FileListController::lstFiles_OLEDragDrop(const std::vector<std::string>& droppedPaths) {
    for (const std::string& path : droppedPaths) {
        const std::string ext = asciiLower(fs::extensionName(path));
        // Only .wav and .mp3 files are taken from a drop; other dropped files are passed over.
        if (ext == "wav" || ext == "mp3") append(path);
    }
    reportRefused();
}

void FileListController::append(const std::string& path) {
    if (!listable(path)) {
        unlistable_.push_back(path);
        return;
    }
    if (!list_.Add(path)) {
        overflowed_ = true;
        return;
    }
    // Only a path that was actually added moves the open dialog's starting folder.
    lastFolder_ = fs::parentFolderName(path);
}

void FileListController::reportRefused() {
    // Up to three boxes are shown, in a fixed order. Each kind of refusal is cleared before its
    // box is shown, so it is reported once.
    if (!unconvertible_.empty()) {
        std::string text =
            "These files were not added to the list: the converter reads only WAV, MP3, MP2, MP1 and MPG files "
            "(.wav .mp3 .mp2 .mp1 .mpg).\n";
        for (const std::string& path : unconvertible_) text += "\n" + path;
        unconvertible_.clear();
        dialogs_.messageBox(text, caption_, MessageButtons::Ok, MessageIcon::None);
    }
    if (!unlistable_.empty()) {
        std::string text = "These files can't be listed because their names hold a \"|\" or a line break:\n";
        for (const std::string& path : unlistable_) text += "\n" + path;
        unlistable_.clear();
        dialogs_.messageBox(text, caption_, MessageButtons::Ok, MessageIcon::None);
    }
    // Being full is one flag, not a list, so the box does not name the files that were left out.
    if (overflowed_) {
        overflowed_ = false;
        dialogs_.messageBox("The file list is full: it holds " + std::to_string(FileList::kMaxEntries) +
                                " files, the most it can hold. The other files were not added.",
                            caption_, MessageButtons::Ok, MessageIcon::None);
    }
}

}  // namespace ulvex
