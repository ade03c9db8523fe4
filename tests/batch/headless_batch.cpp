#include "headless_batch.h"

#include "batch_converter.h"
#include "decoder_library.h"
#include "fake_dialogs.h"
#include "fake_movie_host.h"
#include "fake_update_timer.h"
#include "file_list.h"
#include "lame_mp3_format.h"
#include "pellux_mp3_decoder.h"
#include "settings_persistence.h"
#include "sndfile_lame_audio_file.h"

#include <memory>
#include <thread>

namespace ulvex::testing {

HeadlessRunResult runHeadlessBatch(const std::vector<std::string>& items, const ConversionSettings& settings,
                                   EventLoop& events, std::chrono::steady_clock::duration tick,
                                   std::chrono::steady_clock::duration giveUp) {
    FileList list;
    for (const auto& item : items) list.Add(item);
    FakeMovieHost movie;
    FakeDialogs dialogs;
    FakeUpdateTimer timer;
    SndfileLameAudioFile audioRead;
    SndfileLameAudioFile audioWrite;
    LameMp3Format format;
    applyMp3Settings(settings, format, audioWrite, dialogs);
    BatchConverter batch(list, settings, movie, dialogs, events, timer, audioRead, audioWrite,
                         [&events] { return std::make_unique<PelluxMp3Decoder>(events, testing::pelluxLibrary); });
    HeadlessRunResult result;
    const auto start = std::chrono::steady_clock::now();
    batch.startConversion();
    while (timer.enabled()) {
        result.elapsed = std::chrono::steady_clock::now() - start;
        if (result.elapsed > giveUp) break;
        std::this_thread::sleep_for(tick);
        timer.tick();
    }
    result.elapsed = std::chrono::steady_clock::now() - start;
    result.finished = !timer.enabled();
    result.complete = movie.variables["_root.conversionComplete"] == "true";
    for (const auto& shown : dialogs.messages) result.messages.push_back(shown.text);
    return result;
}

}  // namespace ulvex::testing
