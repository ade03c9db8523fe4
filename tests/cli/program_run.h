#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

// ulvex-convert started as a user starts it: its own process, stdout and stderr kept apart.
namespace ulvex::testing {

struct ProgramRun {
    int status = -1;  // exit status; 128 + n when killed by signal n
    std::string out;
    std::string err;
};

// A running program whose output goes to files in `scratch`.
class ProgramProcess {
public:
    ProgramProcess(const std::string& program, const std::vector<std::string>& args, const std::string& scratch);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int number) const;
    // Waits for the end (bounded only by the test's own time limit).
    ProgramRun wait();

private:
    pid_t pid_ = -1;
    std::string outPath_;
    std::string errPath_;
};

// Runs the program to its end.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& scratch);

}  // namespace ulvex::testing
