#pragma once

#include "batch_converter.h"
#include "fake_dialogs.h"
#include "fake_event_loop.h"
#include "fake_movie_host.h"
#include "fake_update_timer.h"
#include "file_list.h"
#include "scripted_work_ahead.h"
#include "table_rows.h"
#include "temp_dir.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ulvex::testing {

// The platform fakes, writing to one trace: what a driver is made with, but for its work.
struct FakeBatchParts {
    FakeEventLoop events;
    Trace trace{events};
    FakeMovieHost movieFake;
    TracedMovie movie{movieFake, trace};
    FakeDialogs dialogsFake;
    TracedDialogs dialogs{dialogsFake, trace};
    FakeUpdateTimer timerFake;
    TracedTimer timer{timerFake, trace};
};

// A batch over the fake parts and scripted work, with sources in a scratch folder of its own.
class BatchTest : public ::testing::Test, protected FakeBatchParts {
protected:
    // Puts a path of the scratch folder into the list; the file exists unless `exists` is false.
    std::string item(const std::string& name, bool exists = true) {
        const std::string path = folder + "/" + name;
        if (exists) createFile(path);
        list.Add(path);
        return path;
    }
    std::string pathOf(const std::string& name) const { return folder + "/" + name; }
    static void createFile(const std::string& path) { std::ofstream(path) << "x"; }

    // Every value written to one of the movie's variables, in order.
    std::vector<std::string> written(const std::string& path) const {
        std::vector<std::string> values;
        for (const auto& [name, value] : movieFake.writes)
            if (name == path) values.push_back(value);
        return values;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : dialogsFake.messages) texts.push_back(shown.text);
        return texts;
    }
    bool completed() const { return movieFake.variables.count("_root.conversionComplete") != 0; }

    static inline const std::string kOverall = "_root.global_mc.conversion_mc.overallProgress.reveal_mc._yscale";
    static inline const std::string kCurrent = "_root.global_mc.conversion_mc.currentProgress.reveal_mc._yscale";

    TempDir scratch{"ulvex-batch"};
    const std::string folder = scratch.path();
    FileList list;
    ConversionSettings settings;
    std::unique_ptr<ScriptedWorkAhead> scripted = std::make_unique<ScriptedWorkAhead>(trace);
    ScriptedWorkAhead& work = *scripted;
    BatchConverter batch{list, settings, movie, dialogs, events, timer, std::move(scripted)};
};

}  // namespace ulvex::testing
