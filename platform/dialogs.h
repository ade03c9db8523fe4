#pragma once

#include <string>

namespace ulvex {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Stop };
enum class MessageAnswer { Ok, Yes, No };

// What the open-file dialog is set up with before it is shown.
struct OpenFileRequest {
    std::string title;
    // Windows-style filter text: "description|patterns|", patterns separated by ';'.
    std::string filter;
    int maxFileSize = 0;
    bool multiSelect = false;
    // Where the dialog opens; "" leaves it to the dialog.
    std::string initialFolder = {};
};

// Modal dialogs. All of them block until the user has answered.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MessageAnswer messageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                                     MessageIcon icon) = 0;
    // The dialog's file-name text: one full path, or for several files the folder followed by
    // the file names, the parts separated by NUL characters; folder + "/" + name is each file's
    // full path (files from several folders: an empty folder and the paths below the root).
    // "" when cancelled.
    virtual std::string showOpen(const OpenFileRequest& request) = 0;
    // An existing folder's path, or "" when cancelled.
    virtual std::string pickFolder(const std::string& title, const std::string& startFolder) = 0;
};

}  // namespace ulvex
