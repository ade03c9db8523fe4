/*
 * Starts the program in a forked child with stdout and stderr sent to files under the scratch
 * folder and stdin read from /dev/null, then collects its exit status and both outputs once it
 * ends. A shared counter gives each run its own file stem. The destructor kills and reaps any
 * child that wait() did not reap, and runProgram is construction followed by wait().
 */
#include "program_run.h"

#include "codec_fixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

namespace ulvex::testing {

namespace {

// Atomic, so constructors on different threads still get distinct stems: the first run writes
// run0.out and run0.err, the next run1.*.
std::atomic<int> runs{0};

}  // namespace

ProgramProcess::ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::string& scratch) {
    const std::string stem = scratch + "/run" + std::to_string(runs++);
    outPath_ = stem + ".out";
    errPath_ = stem + ".err";
    // argv points into the strings of all, built before fork so the child's copy of memory holds
    // them until execv; data() gives the non-const char* that execv takes.
    std::vector<char*> argv;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        dup2(nothing, STDIN_FILENO);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the parent's atexit handlers and buffered
        // output in the child, and the run then reports status 127.
        _exit(127);
    }
}

ProgramProcess::~ProgramProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ProgramProcess::signal(int number) const {
    kill(pid_, number);
}

ProgramRun ProgramProcess::wait() {
    ProgramRun run;
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) {
        // A child killed by SIGKILL (9) is reported as 137.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Cleared so the destructor does not signal or wait on a process already reaped.
        pid_ = -1;
    }
    run.out = fixtures::readBytes(outPath_);
    run.err = fixtures::readBytes(errPath_);
    return run;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& scratch) {
    ProgramProcess process(program, args, scratch);
    return process.wait();
}

}  // namespace ulvex::testing
