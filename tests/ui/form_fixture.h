#pragma once

#include "fake_dialogs.h"
#include "fake_event_loop.h"
#include "fake_movie_host.h"
#include "fake_update_timer.h"
#include "frm_main.h"
#include "lame_mp3_format.h"
#include "mp3_format_steps.h"
#include "recording_window.h"
#include "settings_persistence.h"
#include "sndfile_lame_audio_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

namespace ulvex::testing {

inline std::unique_ptr<AudioFile> newAudioFile() {
    return std::make_unique<SndfileLameAudioFile>();
}
inline std::unique_ptr<Mp3Format> newMp3Format() {
    return std::make_unique<LameMp3Format>();
}

// The ten fields side by side, so that two records compare and print in one line.
inline auto fields(const ConversionSettings& s) {
    return std::make_tuple(s.mainDecodeInSameFolder, s.mainDecodePath, s.wavDecodeToCD, s.wavNormalize,
                           s.wavNormalizeValue, s.mp3PresetType, s.mp3SamplingFreq, s.mp3ChannelMode,
                           s.mp3Encoderquality, s.mp3BitRateQuality);
}

// The main window's procedures over the platform fakes, the real codecs and a registry store in a
// scratch folder.
class FormFixture : public ::testing::Test {
public:
    static constexpr const char* kProgramFolder = "/opt/ulvex";

    explicit FormFixture(ProgramVersion version = {5, 0, 0}) : version_(version) {}

    frmMain::Parts parts() {
        return {movie, dialogs, window, events, timer, registry, globals, newAudioFile, kProgramFolder, version_};
    }

    // The format text a fresh writer shows after these settings have been applied to a fresh format.
    std::string formatTextAfter(const ConversionSettings& settings) {
        auto writer = newAudioFile();
        auto format = newMp3Format();
        FakeDialogs quiet;
        applyMp3Settings(settings, *format, *writer, quiet);
        return writer->FormatText();
    }

    TempDir scratchFolder_{"ulvex-ui"};
    std::filesystem::path scratch_ = scratchFolder_.path();
    ProgramVersion version_;
    FakeMovieHost movie;
    FakeDialogs dialogs;
    RecordingWindow window;
    FakeEventLoop events;
    FakeUpdateTimer timer;
    CustomRegistry registry{dialogs, "Ulvex Converter", (scratch_ / "registry.db").string()};
    ConverterGlobals globals;
};

}  // namespace ulvex::testing
