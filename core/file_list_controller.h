#pragma once

#include "dialogs.h"
#include "file_list.h"
#include "movie_host.h"
#include "text_array.h"

#include <string>
#include <vector>

namespace ulvex {

// The window's file-list procedures: the three ways in, removal, and the copy sent to the movie.
class FileListController {
public:
    FileListController(FileList& list, MovieHost& movie, Dialogs& dialogs, std::string caption);

    // The command line's files: those of a type the converter reads go in, duplicates skipped;
    // what was left out is told in one message per reason.
    void intilaizeForm(const TextArray& arg);
    // intilaizeForm without the messages: the start shows them once the window and its list are up.
    void addCommandLineFiles(const TextArray& arg);
    // Files another start of the converter handed over: added as from the command line, then shown.
    void addFromAnotherStart(const TextArray& files);
    // Tells what the adds since the last report left out: one message per reason.
    void reportRefused();
    bool checkForRedundant(const std::string& Filename) const;
    void updateFlashList();
    static TextArray GetArrayOfFilenames(const std::string& sFilenames);
    void addFilesFromDialog();
    TextArray showOpenFileDialog(const std::string& title);
    void addFilesToList(const TextArray& files);
    void removeSelectedFile();
    void clearFileList();
    void lstFiles_OLEDragDrop(const std::vector<std::string>& droppedPaths);

private:
    // Appends one path unless it cannot be listed; remembers why for the message after the add.
    void append(const std::string& path);

    FileList& list_;
    MovieHost& movie_;
    Dialogs& dialogs_;
    std::string caption_;
    std::vector<std::string> unlistable_;
    std::vector<std::string> unconvertible_;
    std::string lastFolder_;  // of the last file added; the Add dialog opens there
    bool overflowed_ = false;
};

}  // namespace ulvex
