#pragma once

#include "audio_file.h"
#include "batch_converter.h"
#include "conversion_settings.h"
#include "custom_registry.h"
#include "dialogs.h"
#include "event_loop.h"
#include "file_list.h"
#include "file_list_controller.h"
#include "movie_host.h"
#include "mp3_format.h"
#include "update_timer.h"
#include "window_control.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ulvex {

// The program's own version, as the build sets it.
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// The objects that live for the whole run: the start creates them, the quit releases the format.
struct ConverterGlobals {
    ConversionSettings settings;
    std::unique_ptr<Mp3Format> mp3Format;
};

// The main window's procedures: loading and ending, the movie's commands and the option handlers.
// It draws nothing; the movie and the on-screen window are reached through their interfaces.
class frmMain {
public:
    using AudioFileFactory = std::function<std::unique_ptr<AudioFile>()>;

    struct Parts {
        MovieHost& movie;
        Dialogs& dialogs;
        WindowControl& window;
        EventLoop& events;
        UpdateTimer& updateTimer;
        CustomRegistry& registry;
        ConverterGlobals& globals;
        AudioFileFactory newAudioFile;
        std::string programFolder;
        ProgramVersion version;
    };

    explicit frmMain(Parts parts);

    void Form_Load();
    // The window closed other than by "quit": outputs finished, objects released, nothing saved.
    void Form_Unload();
    void flash_FSCommand(const std::string& command, const std::string& args);
    void lstFiles_OLEDragDrop(const std::vector<std::string>& droppedPaths);
    // Files another start of the converter handed over. During a batch they wait, and join the
    // list once it has ended or been cancelled, for the next Start.
    void filesFromAnotherStart(const TextArray& files);

    void readWavOptions();
    void readMp3Options();
    void readMainOptions();
    void showBitrate();
    void applyPreset(int16_t preset);
    void browseOutputFolder();
    void updateFlashOptions();
    // The writer's description of the MP3 format it is set to, for the movie to show.
    void showFormatText();
    void dragWindow();
    void saveSettingsAndQuit();

    FileList& files() { return files_; }
    FileListController& fileList() { return fileList_; }
    AudioFile* audioWrite() { return audioWrite_.get(); }
    BatchConverter* batch() { return batch_.get(); }

private:
    struct Command;
    static const Command commands[];

    void startConversion();
    void cancelConversion();
    void acknowledgeFinished();
    // Lists and shows the files handed over during the batch; false when there were none.
    bool addWaitingFiles();
    // Drops the batch's work and the output being made, then releases the objects.
    void releaseObjects();

    MovieHost& movie_;
    Dialogs& dialogs_;
    WindowControl& window_;
    EventLoop& events_;
    UpdateTimer& updateTimer_;
    CustomRegistry& registry_;
    ConverterGlobals& globals_;
    ConversionSettings& settings_;
    AudioFileFactory newAudioFile_;
    std::string programFolder_;
    ProgramVersion version_;

    FileList files_;
    FileListController fileList_;
    std::unique_ptr<AudioFile> audioWrite_;
    std::unique_ptr<BatchConverter> batch_;  // holds the work ahead
    std::vector<TextArray> waitingFiles_;    // handed over during a batch
};

}  // namespace ulvex
