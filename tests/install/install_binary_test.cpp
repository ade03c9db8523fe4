// The real `install` program, started headless in a temporary HOME: "-i" with its message answered
// and its window closed (a termination request closes what is on screen, as a user would), then
// "-u"; the store is looked at through the sqlite3 command after each.
#include "program_runs.h"
#include "quoting.h"
#include "scratch_desktop.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace ulvex {
namespace {

using testing::capture;
using testing::ScratchDesktop;
using testing::waitUntil;

const std::string recordQuery =
    "SELECT v.name || '=' || v.data FROM vals v JOIN keys k ON v.key = k.id "
    "WHERE k.name = 'Settings' AND k.parent = (SELECT id FROM keys WHERE name = 'UlvexConversion') ORDER BY v.name;";
const std::string handlerQuery =
    "SELECT p.name || '=' || v.data FROM keys k JOIN keys p ON k.parent = (SELECT id FROM keys WHERE name = "
    "'ContextMenuHandlers' AND parent = (SELECT id FROM keys WHERE name = 'ShellEx' AND parent = p.id)) "
    "JOIN vals v ON v.key = k.id WHERE k.name = 'Pelmark';";

class InstallBinary : public ::testing::Test {
protected:
    std::string sql(const std::string& query) {
        if (!std::filesystem::exists(desktop_.storePath())) return "(no store)";
        return capture({"sqlite3", "-cmd", ".timeout 5000", desktop_.storePath(), query}).output;
    }
    pid_t start(const std::string& argument) {
        const pid_t child = fork();
        if (child == 0) {
            execl(ULVEX_INSTALL_BINARY, ULVEX_INSTALL_BINARY, argument.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }
    // Waits for the program to end by itself; false when it is still running after a while.
    static bool endsOnItsOwn(pid_t child, int& status) {
        return waitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(30));
    }

    ScratchDesktop desktop_;
};

TEST_F(InstallBinary, InstallThenUninstallThroughTheStore) {
    const pid_t install = start("-i");
    // Registration first; the message is then on screen.
    const std::string recorded = "ContextMenu1=UlvexConversion.File\n";
    waitUntil([&] { return sql(recordQuery) == recorded; }, std::chrono::seconds(30));
    EXPECT_EQ(sql(recordQuery), recorded);
    // The message, then the window: each termination request closes what is shown.
    int status = 0;
    bool ended = false;
    for (int attempt = 0; attempt < 100 && !ended; ++attempt) {
        kill(install, SIGTERM);
        for (int i = 0; i < 10 && !ended; ++i) {
            ended = waitpid(install, &status, WNOHANG) == install;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by itself once its window was closed, not killed";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(sql(handlerQuery), "UlvexConversion.File={8C4A1E52-3D7B-4F96-A0E8-5B2C9D17F364}\n");
    EXPECT_TRUE(std::filesystem::exists(desktop_.dataHome() + "/kio/servicemenus/ulvex-converter.desktop"));

    const pid_t uninstall = start("-u");
    ASSERT_TRUE(endsOnItsOwn(uninstall, status)) << "-u shows nothing and ends";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(sql(recordQuery), "");
    EXPECT_EQ(sql(handlerQuery), "");
    EXPECT_FALSE(std::filesystem::exists(desktop_.dataHome() + "/kio/servicemenus/ulvex-converter.desktop"));
}

TEST_F(InstallBinary, OtherArgumentsEndAtOnceAndTouchNothing) {
    for (const std::string argument : {"", "-i x", "-x"}) {
        int status = 0;
        ASSERT_TRUE(endsOnItsOwn(start(argument), status)) << argument;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(desktop_.storePath()));
    EXPECT_FALSE(std::filesystem::exists(desktop_.dataHome()));
}

}  // namespace
}  // namespace ulvex
