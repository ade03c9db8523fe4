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

    void intilaizeForm(const TextArray& arg);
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
    void reportRefused();

    FileList& list_;
    MovieHost& movie_;
    Dialogs& dialogs_;
    std::string caption_;
    std::vector<std::string> unlistable_;
    bool overflowed_ = false;
};

}  // namespace ulvex
