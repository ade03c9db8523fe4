#pragma once

#include "codec_fixtures.h"
#include "item_job.h"

#include <memory>
#include <string>
#include <thread>

// What the work tests share: their sources, one row of a table of conversions, and a job run to its
// end on a thread of its own, as a pool's worker runs it.
namespace ulvex::work {

struct ItemRow {
    const char* name;
    ItemKind kind;
    const char* source;
    ItemSettings settings;
};

// music.wav of `seconds` in folder, and music.mp3 made from it by the conversion the tests look at;
// true when both were made.
inline bool makeMusicSources(const fixtures::TempDir& folder, double seconds) {
    fixtures::makeMusic(folder.file("music.wav"), 44100, 2, seconds);
    ItemProgress progress;
    return convertItem(ItemKind::wavToMp3, folder.file("music.wav"), folder.file("music.mp3"), folder.file("music.mp3"),
                       {}, progress)
        .empty();
}

inline std::shared_ptr<ItemJob> runJob(ItemKind kind, const std::string& source, const std::string& target,
                                       const ItemSettings& settings = {}, WorkerLender* lender = nullptr) {
    auto job = std::make_shared<ItemJob>(kind, source, target, settings);
    std::thread([job, lender] { job->run(lender); }).join();
    return job;
}

}  // namespace ulvex::work
