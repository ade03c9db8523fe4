/*
 * Fills a registry store with a key and 200 values, replaces the store's bytes with one of several
 * damaged or foreign versions, and checks two things. Reads and deletes fail quietly and leave the
 * file as it is. The next write moves the damaged file aside as registry.db.damaged-… and writes
 * to a fresh sound store, except when the file was empty, in which case it is reused in place.
 * Each row turns the sound file's bytes into its damaged bytes, and SetUp writes them back before
 * each test.
 */
#include "custom_registry.h"
#include "fake_dialogs.h"
#include "scratch_home.h"
#include "store_queries.h"
#include "table_rows.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace ulvex {
namespace {

namespace fs = std::filesystem;
using testing::FakeDialogs;
using testing::ScratchHome;

const std::string kKey = "HKEY_LOCAL_MACHINE\\Software\\Zorvik-UlvexConversion\\Settings";
constexpr int kStoredValues = 200;

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string randomBytes(size_t count) {
    // A fixed seed gives the same bytes every run.
    std::mt19937 generator(20261213);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// The bytes of a sound SQLite file that another program made with `sql`.
std::string foreignStore(const char* sql) {
    // The pid in the name keeps parallel test processes from sharing the file.
    const fs::path path = fs::temp_directory_path() / ("ulvex-foreign-" + std::to_string(getpid()) + ".db");
    {
        store::Database db(path.string(), store::Database::Mode::CreateIfMissing);
        // The database closes at the end of this scope, before its bytes are read.
        db.exec(sql);
    }
    std::string bytes = fileBytes(path.string());
    fs::remove(path);
    return bytes;
}

std::vector<fs::path> damagedFiles(const std::string& storePath) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(fs::path(storePath).parent_path()))
        if (entry.path().filename().string().starts_with("registry.db.damaged-")) found.push_back(entry.path());
    return found;
}

// What is left of a sound store holding the settings key and many long values.
using Damage = std::function<std::string(const std::string& soundStore)>;

struct DamageRow {
    std::string name;
    Damage damage;
    bool keptAside;  // false: nothing worth keeping, the file itself becomes the fresh store
};

void PrintTo(const DamageRow& row, std::ostream* out) {
    *out << row.name;
}

class DamagedStoreTest : public ::testing::TestWithParam<DamageRow> {
protected:
    void SetUp() override {
        registry.createKey(kKey);
        // 200 values of 400 bytes is about 80 KB of text. Cutting the file in half, or down to its
        // first 100 bytes, loses part of the stored data.
        for (int i = 0; i < kStoredValues; ++i) registry.setValue(kKey, "v" + std::to_string(i), std::string(400, 'a'));
        damagedBytes = GetParam().damage(fileBytes(scratch.storePath()));
        writeFile(scratch.storePath(), damagedBytes);
    }

    ScratchHome scratch;
    FakeDialogs dialogs;
    // Members are built in declaration order, so the registry is made after the scratch home and
    // the dialogs it uses.
    CustomRegistry registry{dialogs, "Ulvex Converter"};
    std::string damagedBytes;
};

TEST_P(DamagedStoreTest, ReadsFailAndLeaveTheFileWhereItIs) {
    const std::string lastValue = "v" + std::to_string(kStoredValues - 1);
    // A failed read without a default gives "Error". With a default it gives the default.
    EXPECT_EQ(registry.getValue(kKey, lastValue), "Error");
    EXPECT_EQ(registry.getValue(kKey, lastValue, "default"), "default");
    EXPECT_EQ(registry.deleteValue(kKey, lastValue), "Error");
    registry.deleteKey(kKey);
    // Damage found by a read or a delete raises no dialog.
    EXPECT_TRUE(dialogs.messages.empty());
    // Until a write happens the file is neither changed nor moved.
    EXPECT_EQ(fileBytes(scratch.storePath()), damagedBytes);
    EXPECT_TRUE(damagedFiles(scratch.storePath()).empty());
}

TEST_P(DamagedStoreTest, NextSaveGoesToAFreshStore) {
    // The first write after the damage is the one that moves the file aside or reuses it.
    registry.setValue(kKey, "mainDecodePath", "/music");
    EXPECT_EQ(registry.getValue(kKey, "mainDecodePath"), "/music");
    EXPECT_EQ(testing::integrityCheck(scratch.storePath()), "ok");

    const auto keptAside = damagedFiles(scratch.storePath());
    if (GetParam().keptAside) {
        ASSERT_EQ(keptAside.size(), 1u);
        EXPECT_EQ(fileBytes(keptAside[0].string()), damagedBytes);
        // The copy kept aside keeps the store's permissions.
        EXPECT_EQ(fs::status(keptAside[0]).permissions(), fs::status(scratch.storePath()).permissions());
    } else {
        EXPECT_TRUE(keptAside.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Store, DamagedStoreTest,
    ::testing::Values(DamageRow{"ZeroLength", [](const std::string&) { return std::string(); }, false},
                      DamageRow{"RandomBytes", [](const std::string&) { return randomBytes(8192); }, true},
                      DamageRow{"PlainText", [](const std::string&) { return std::string("not a store\n"); }, true},
                      DamageRow{"TruncatedToHalf",
                                [](const std::string& sound) { return sound.substr(0, sound.size() / 2); }, true},
                      DamageRow{"HeaderOnly", [](const std::string& sound) { return sound.substr(0, 100); }, true},
                      // Sound databases, but not ours: kept aside like damaged ones.
                      DamageRow{"OtherTables",
                                [](const std::string&) {
                                    // A sound SQLite file with only someone else's table.
                                    return foreignStore(
                                        "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('kept');");
                                },
                                true},
                      DamageRow{"OurTablesWithOtherColumns",
                                [](const std::string&) {
                                    // Tables that carry our names but have other columns and
                                    // user_version 1 count as foreign too.
                                    return foreignStore(
                                        "CREATE TABLE keys(path TEXT, value TEXT); CREATE TABLE vals(x);"
                                        "PRAGMA user_version = 1;");
                                },
                                true}),
    ulvex::testing::RowName());

}  // namespace
}  // namespace ulvex
