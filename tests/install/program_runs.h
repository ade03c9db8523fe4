#pragma once

#include "commands.h"
#include "quoting.h"
#include "wait_until.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ulvex::testing {

// A stand-in for the converter, `tavrik` in the given folder, that records the arguments it was
// started with (NUL-separated, the file appearing whole once they are all written).
class ArgvRecorder {
public:
    explicit ArgvRecorder(const std::filesystem::path& programFolder, const std::filesystem::path& logFolder)
        : log_(logFolder / "argv.log") {
        std::filesystem::create_directories(programFolder);
        const auto program = programFolder / "tavrik";
        std::ofstream(program) << "#!/bin/sh\n"
                               << "log=" << shellQuoted(log_.string()) << "\n"
                               << "for a do printf '%s\\0' \"$a\"; done > \"$log.part\" && mv \"$log.part\" \"$log\"\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    void reset() { std::filesystem::remove(log_); }

    // The recorded arguments; waits for programs that were started in the background.
    std::vector<std::string> arguments() const {
        waitUntil([this] { return std::filesystem::exists(log_); }, std::chrono::seconds(10));
        std::ifstream in(log_, std::ios::binary);
        std::vector<std::string> recorded;
        for (std::string argument; std::getline(in, argument, '\0');) recorded.push_back(argument);
        return recorded;
    }

private:
    std::filesystem::path log_;
};

}  // namespace ulvex::testing
