/*
 * Checks where CustomRegistry places its store file and how that file comes into being. It covers
 * path resolution from XDG_CONFIG_HOME and HOME, the permissions of the created directories and
 * file, reads that leave the store uncreated, and an unmakeable store turning into failure
 * results. It also checks that the sqlite3 tool reads the tables, and the journal and sync
 * settings. Each test builds its own ScratchHome, so the environment points into a temporary
 * directory before any registry is constructed.
 */
#include "commands.h"
#include "custom_registry.h"
#include "fake_dialogs.h"
#include "scratch_home.h"
#include "sqlite_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace ulvex {
namespace {

namespace fs = std::filesystem;
using testing::FakeDialogs;
using testing::ScratchHome;

struct StorePathRow {
    std::string name;
    std::optional<std::string> xdgConfigHome;
    std::string expected;  // "~" stands for the scratch home
};

// XDG_CONFIG_HOME is used only when it is set to an absolute path; unset, empty or relative values
// fall back to .config under HOME.
TEST(StorePath, FollowsXdgConfigHomeOrFallsBackToHome) {
    const StorePathRow rows[] = {
        {"absolute XDG_CONFIG_HOME", "/somewhere/config", "/somewhere/config/ulvex/registry.db"},
        {"unset", std::nullopt, "~/.config/ulvex/registry.db"},
        {"empty", "", "~/.config/ulvex/registry.db"},
        {"relative, ignored", "relative/config", "~/.config/ulvex/registry.db"},
    };
    ScratchHome scratch;
    for (const StorePathRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.xdgConfigHome)
            setenv("XDG_CONFIG_HOME", row.xdgConfigHome->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::string expected = row.expected;
        // For example, ~/.config/ulvex/registry.db becomes the scratch home followed by
        // /.config/ulvex/registry.db.
        if (expected.starts_with("~")) expected.replace(0, 1, scratch.home());
        EXPECT_EQ(CustomRegistry::defaultStorePath(), expected);
    }
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(StoreFile, PrivateToTheUserWhateverTheUmask) {
    // The modes must come out as 0700 and 0600 under a permissive, an empty and a strict umask
    // alike, so they cannot merely follow the umask.
    for (const mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        ScratchHome scratch;
        const mode_t previous = umask(mask);
        FakeDialogs dialogs;
        CustomRegistry registry(dialogs, "install");
        registry.createKey("HKEY_CURRENT_USER\\Software\\UlvexTest");
        // Restored right after the write that creates the store, so the umask under test does not
        // leak into the checks or later tests.
        umask(previous);
        EXPECT_EQ(registry.storePath(), scratch.storePath());
        EXPECT_EQ(modeOf(scratch.configHome()), 0700u);
        EXPECT_EQ(modeOf(scratch.configHome() + "/ulvex"), 0700u);
        EXPECT_EQ(modeOf(scratch.storePath()), 0600u);
    }
}

// Reads, deleteValue and a setValue into a missing key all fail without creating even the config
// directory.
TEST(StoreFile, ReadsDoNotCreateTheStore) {
    ScratchHome scratch;
    FakeDialogs dialogs;
    CustomRegistry registry(dialogs, "install");
    EXPECT_EQ(registry.getValue("HKEY_CURRENT_USER\\Software", "Name"), "Error");
    EXPECT_EQ(registry.getValue("HKEY_CURRENT_USER\\Software", "Name", "default"), "default");
    EXPECT_EQ(registry.deleteValue("HKEY_CURRENT_USER", "Name"), "Error");
    registry.setValue("HKEY_CURRENT_USER\\Software", "Name", "text");
    EXPECT_FALSE(fs::exists(scratch.configHome()));
}

TEST(StoreFile, AStoreThatCannotBeMadeGivesFailureResults) {
    ScratchHome scratch;
    // A regular file where the config directory belongs makes directory creation fail.
    std::ofstream(scratch.configHome()) << "a file where the folder should be";
    FakeDialogs dialogs;
    CustomRegistry registry(dialogs, "install");
    registry.createKey("HKEY_CURRENT_USER\\Software\\UlvexTest");
    registry.setValue("HKEY_CURRENT_USER\\Software\\UlvexTest", "Name", "text");
    EXPECT_EQ(registry.getValue("HKEY_CURRENT_USER\\Software\\UlvexTest", "Name"), "Error");
    EXPECT_EQ(registry.deleteValue("HKEY_CURRENT_USER\\Software\\UlvexTest", "Name"), "Error");
    // Failure to make the store shows no message; it surfaces only through the returned strings.
    EXPECT_TRUE(dialogs.messages.empty());
}

// The tables are plain enough for any SQLite tool.
TEST(StoreFile, TheSqliteToolReadsTheTables) {
    // Skipped rather than failed when the tool is not on PATH.
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 tool";
    ScratchHome scratch;
    FakeDialogs dialogs;
    CustomRegistry registry(dialogs, "install");
    registry.createKey("HKEY_CLASSES_ROOT\\.mp3\\ShellEx");
    registry.setValue("HKEY_CLASSES_ROOT\\.mp3\\ShellEx", "", "handler");
    const std::string query =
        "SELECT r.name || '|' || k.name || '|' || s.name || '|' || v.name || '|' || v.data"
        " FROM keys r JOIN keys k ON k.parent = r.id JOIN keys s ON s.parent = k.id JOIN vals v ON v.key = s.id;"
        " SELECT count(*) FROM keys WHERE parent IS NULL;";
    // The empty field between ShellEx and handler is the default value's empty name, and 7 is the
    // count of root rows.
    EXPECT_EQ(testing::capture({"sqlite3", scratch.storePath(), query}).output,
              "HKEY_CLASSES_ROOT|.mp3|ShellEx||handler\n7\n");
}

// A change that returned survives a power cut: the commit's journal removal is synced too.
TEST(StoreFile, EveryConnectionCommitsDurably) {
    ScratchHome scratch;
    FakeDialogs dialogs;
    CustomRegistry registry(dialogs, "test");
    registry.createKey("HKEY_CURRENT_USER\\Software\\Durable");
    // ExistingOnly opens the file that createKey has just made.
    store::Database db(registry.storePath(), store::Database::Mode::ExistingOnly);
    store::Statement journal(db, "PRAGMA journal_mode");
    ASSERT_TRUE(journal.step());
    EXPECT_EQ(journal.textColumn(0), "delete");
    store::Statement synchronous(db, "PRAGMA synchronous");
    // 3 is SQLite's numeric code for synchronous=EXTRA, the level the failure message names.
    EXPECT_EQ(store::singleInteger(synchronous), 3) << "EXTRA";
}

}  // namespace
}  // namespace ulvex
