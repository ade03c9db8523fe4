/*
 * Carries out the converter's start steps on the registry, the shared globals and the main window.
 * The constructor caps how long the registry waits on a busy store, and loadSettings lifts that
 * cap once the settings are read. loadSettings dereferences the MP3 format, so createMp3Format
 * must have run before it.
 */
#pragma once

#include "custom_registry.h"
#include "dialogs.h"
#include "frm_main.h"
#include "startup.h"
#include "window_control.h"

#include <functional>
#include <memory>

namespace ulvex {

// The converter's start steps over the real parts: the registry, the settings and the main window.
class ConverterStartup final : public StartupSteps {
public:
    using Mp3FormatFactory = std::function<std::unique_ptr<Mp3Format>()>;

    ConverterStartup(ConverterGlobals& globals, CustomRegistry& registry, frmMain& form, WindowControl& window,
                     Dialogs& dialogs, Mp3FormatFactory newMp3Format);

    void createMp3Format() override;
    void createKey(const std::string& keyPath) override;
    void loadSettings() override;
    void loadMainWindow() override;
    void intilaizeForm(const TextArray& files) override;
    void showMainWindow() override;
    void updateFlashList() override;

private:
    ConverterGlobals& globals_;
    CustomRegistry& registry_;
    frmMain& form_;
    WindowControl& window_;
    Dialogs& dialogs_;
    Mp3FormatFactory newMp3Format_;
    // Makes loadMainWindow run Form_Load only once, whether it is called directly or from
    // loadSettings.
    bool loaded_ = false;
};

}  // namespace ulvex
