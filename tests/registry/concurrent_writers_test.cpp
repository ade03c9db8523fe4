/*
 * Runs two forked processes that each write 500 values to one key through their own
 * CustomRegistry, then checks that the store file is intact and that every value survived. A
 * second test first overwrites the store with junk, then checks that both children's writes
 * survive and that exactly one damaged copy is moved aside. Children report only through their
 * exit status, which the parent collects with waitpid.
 */
#include "custom_registry.h"
#include "fake_dialogs.h"
#include "scratch_home.h"
#include "store_queries.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace ulvex {
namespace {

using testing::FakeDialogs;
using testing::ScratchHome;
using testing::storeColumn;

const std::string kKey = "HKEY_CURRENT_USER\\Software\\UlvexTest\\Concurrent";
constexpr int kValuesPerWriter = 500;

// Each child writes its own values as fast as it can and reports through its exit status
// whether every one of them read back.
pid_t startWriter(const std::string& prefix) {
    const pid_t child = fork();
    // The parent gets the child's pid back and returns. The child goes on below.
    if (child != 0) return child;
    FakeDialogs dialogs;
    CustomRegistry registry(dialogs, "install");
    int missing = 0;
    for (int i = 0; i < kValuesPerWriter; ++i) {
        const std::string name = prefix + std::to_string(i);
        registry.setValue(kKey, name, name);
        // Each value is read back straight after it is written, while the other process is also
        // writing.
        if (registry.getValue(kKey, name) != name) ++missing;
    }
    // _exit skips atexit handlers and static destructors that the child shares with the parent's
    // test process.
    _exit(missing == 0 ? 0 : 1);
}

int exitStatus(pid_t child) {
    int status = 0;
    // -1 when waitpid fails or the child ended by a signal rather than by exiting.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(ConcurrentWriters, TwoProgramsWritingAtOnceLoseNothing) {
    ScratchHome scratch;
    FakeDialogs dialogs;
    CustomRegistry registry(dialogs, "install");
    // The key exists before the fork, so both children write into it rather than creating it.
    registry.createKey(kKey);

    const pid_t first = startWriter("first-");
    const pid_t second = startWriter("second-");
    EXPECT_EQ(exitStatus(first), 0);
    EXPECT_EQ(exitStatus(second), 0);

    EXPECT_EQ(testing::integrityCheck(scratch.storePath()), "ok");
    // Every written value has data equal to its name, so 2 × 500 = 1000 distinct names means none
    // was lost or overwritten.
    EXPECT_EQ(storeColumn(scratch.storePath(), "SELECT count(DISTINCT name) FROM vals WHERE name = data"),
              std::vector<std::string>{std::to_string(2 * kValuesPerWriter)});
    for (const char* prefix : {"first-", "second-"})
        for (int i = 0; i < kValuesPerWriter; i += 99) {
            const std::string name = prefix + std::to_string(i);
            EXPECT_EQ(registry.getValue(kKey, name), name);
        }
}

// Both programs may find the same damaged file; only one moves it aside, and neither loses the
// other's fresh store.
TEST(ConcurrentWriters, TwoProgramsFindingADamagedStoreKeepBothWrites) {
    ScratchHome scratch;
    FakeDialogs dialogs;
    CustomRegistry registry(dialogs, "install");
    registry.createKey(kKey);
    // 4096 'x' bytes replace the store that was just created.
    std::ofstream(scratch.storePath(), std::ios::trunc) << std::string(4096, 'x');

    std::vector<pid_t> writers;
    for (const char* name : {"first", "second"}) {
        const pid_t child = fork();
        if (child == 0) {
            FakeDialogs childDialogs;
            CustomRegistry childRegistry(childDialogs, "install");
            childRegistry.setValue(kKey, name, name);
            _exit(0);
        }
        writers.push_back(child);
    }
    for (const pid_t writer : writers) EXPECT_EQ(exitStatus(writer), 0);

    EXPECT_EQ(registry.getValue(kKey, "first"), "first");
    EXPECT_EQ(registry.getValue(kKey, "second"), "second");
    int keptAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.configHome() + "/ulvex"))
        if (entry.path().filename().string().starts_with("registry.db.damaged-")) ++keptAside;
    // Both children found the damage, but exactly one copy was moved aside.
    EXPECT_EQ(keptAside, 1);
}

}  // namespace
}  // namespace ulvex
