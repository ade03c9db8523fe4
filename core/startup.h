#pragma once

#include "dialogs.h"
#include "product_names.h"
#include "text_array.h"

#include <string>

namespace ulvex {

// The steps of the start that live elsewhere; the program wires the real ones, tests record them.
class StartupSteps {
public:
    virtual ~StartupSteps() = default;
    virtual void createMp3Format() = 0;
    virtual void createKey(const std::string& keyPath) = 0;
    // Reads the settings, loads the main window, then applies the MP3 settings.
    virtual void loadSettings() = 0;
    virtual void loadMainWindow() = 0;
    virtual void intilaizeForm(const TextArray& files) = 0;
    virtual void showMainWindow() = 0;
    virtual void updateFlashList() = 0;
};

// The converter's start. False when it must end at once (the movie is missing); the message has
// been shown then, and nothing was read or saved.
bool Main(const TextArray& commandLineFiles, const std::string& programFolder, StartupSteps& steps, Dialogs& dialogs);

}  // namespace ulvex
