#pragma once

#include "quoting.h"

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

// Runs a program with the given arguments (no shell in between) and returns its exit status.
inline int runArgv(const std::vector<std::string>& argv, const std::string& workingFolder = "") {
    const pid_t child = fork();
    if (child == 0) {
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
        std::vector<char*> pointers;
        for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
        pointers.push_back(nullptr);
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Everything a shell command prints on its standard output.
inline std::string capture(const std::string& shellCommand) {
    std::string output;
    if (FILE* pipe = popen(shellCommand.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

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
        for (int i = 0; i < 200 && !std::filesystem::exists(log_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(log_, std::ios::binary);
        std::vector<std::string> recorded;
        for (std::string argument; std::getline(in, argument, '\0');) recorded.push_back(argument);
        return recorded;
    }

private:
    std::filesystem::path log_;
};

}  // namespace ulvex::testing
