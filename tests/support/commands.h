#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace ulvex::testing {

// Where a program's standard error goes: to the test's own, nowhere, or into the captured output.
enum class ErrorOutput { shown, dropped, captured };

struct CommandResult {
    int status = -1;     // the exit status; -1 when the program could not start or was killed
    std::string output;  // what it wrote on its standard output (and error, when captured)
};

namespace detail {

// Starts argv (no shell in between) with an empty standard input and waits for it. With `output`
// its standard output is collected there; without, it is the test's own, so that a program that
// leaves something running in the background does not keep the test waiting.
inline int spawnAndWait(const std::vector<std::string>& argv, const std::string& workingFolder, ErrorOutput errors,
                        std::string* output) {
    std::vector<char*> args;
    for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (output != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output != nullptr) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (errors == ErrorOutput::dropped)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (errors == ErrorOutput::captured && output != nullptr)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        close(pipeEnds[1]);
        std::array<char, 4096> buffer{};
        for (ssize_t n = 0; spawned == 0 && (n = read(pipeEnds[0], buffer.data(), buffer.size())) != 0;) {
            if (n > 0)
                output->append(buffer.data(), static_cast<size_t>(n));
            else if (errno != EINTR)
                break;
        }
        close(pipeEnds[0]);
    }
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace detail

// Runs a program and collects what it prints.
inline CommandResult capture(const std::vector<std::string>& argv, ErrorOutput errors = ErrorOutput::shown,
                             const std::string& workingFolder = "") {
    CommandResult result;
    result.status = detail::spawnAndWait(argv, workingFolder, errors, &result.output);
    return result;
}

// Runs a program whose output the test does not read; its exit status (-1 as above).
inline int runStatus(const std::vector<std::string>& argv, const std::string& workingFolder = "") {
    return detail::spawnAndWait(argv, workingFolder, ErrorOutput::shown, nullptr);
}

// Runs a tool quietly (sox, lame, ffmpeg): true when it exits with 0.
inline bool run(const std::vector<std::string>& argv) {
    return capture(argv, ErrorOutput::dropped).status == 0;
}

}  // namespace ulvex::testing
