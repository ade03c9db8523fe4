/*
 * Runs readSettings, writeSettings and saveSettings through a CustomRegistry backed by a real
 * store in a scratch home, and checks what was written by querying the store's vals table. The
 * fixture first creates the product and settings keys, as the start does. The cases are: defaults
 * on first start, parsing on load and the normalised text on save, a single missing value, an
 * out-of-table index that is kept, a store held by another connection, and a registry with no
 * keys.
 */
#include "settings_persistence.h"
#include "custom_registry.h"
#include "fake_dialogs.h"
#include "scratch_home.h"
#include "settings_key.h"
#include "store_queries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>

namespace ulvex {
namespace {

using testing::FakeDialogs;
using testing::ScratchHome;
using testing::storeColumn;

// Through the real store in a scratch home, after the start has made the two keys.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry.createKey(productKeyPath);
        registry.createKey(settingsKeyPath);
    }

    // Stores the raw text, loads it into fresh settings and saves them again, then returns what
    // the store now holds. For example, "maybe" for wavDecodeToCD comes back as its default,
    // "True".
    std::string roundTrip(const std::string& valueName, const std::string& storedText) {
        registry.setValue(settingsKeyPath, valueName, storedText);
        ConversionSettings settings;
        readSettings(registry, settings);
        writeSettings(registry, settings);
        return registry.getValue(settingsKeyPath, valueName);
    }

    // Members are built in declaration order, so the scratch home and the dialogs exist before the
    // registry is constructed with them.
    ScratchHome scratch;
    FakeDialogs dialogs;
    CustomRegistry registry{dialogs, "Ulvex Converter"};
};

TEST_F(SettingsStoreTest, FirstStartTakesTheDefaultsAndQuitWritesAllTen) {
    // The store starts empty, and deleting an absent value returns an empty string.
    EXPECT_EQ(storeColumn(scratch.storePath(), "SELECT count(*) FROM vals"), std::vector<std::string>{"0"});
    EXPECT_EQ(registry.deleteValue(settingsKeyPath, "none"), "");

    // Every field is set away from its default, so the comparison below proves that readSettings
    // replaced each one.
    ConversionSettings settings{false, "/elsewhere", false, true, 1, 2, 3, 4, 5, 6};
    readSettings(registry, settings);
    ConversionSettings defaults;
    // The default output folder is the home folder, which the scratch home controls.
    defaults.mainDecodePath = scratch.home();
    EXPECT_EQ(settings, defaults);

    writeSettings(registry, settings);
    // All ten values are written as text in this order, with booleans as True or False.
    EXPECT_EQ(storeColumn(scratch.storePath(), "SELECT name || '=' || data FROM vals ORDER BY rowid"),
              (std::vector<std::string>{"mainDecodeInSameFolder=True", "mainDecodePath=" + scratch.home(),
                                        "wavDecodeToCD=True", "wavNormalize=False", "wavNormalizeValue=100",
                                        "mp3PresetType=0", "mp3SamplingFreq=7", "mp3ChannelMode=100",
                                        "mp3Encoderquality=8", "mp3BitRateQuality=14"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

struct RoundTripRow {
    std::string valueName;
    std::string stored;
    std::string savedBack;
};

TEST_F(SettingsStoreTest, StoredTextsLoadAndSaveBack) {
    // Booleans are read without regard to case and saved capitalised. Text that does not parse,
    // and 32768 (which is past int16), leave the field at its default: True, False, 100, 8 and 0
    // here. Indices outside their tables are kept as they are.
    const RoundTripRow rows[] = {
        {"mainDecodeInSameFolder", "false", "False"},
        {"wavNormalize", "TRUE", "True"},
        {"wavDecodeToCD", "maybe", "True"},
        {"wavNormalize", "", "False"},
        {"mainDecodePath", "", ""},
        {"mainDecodePath", "/music/Ünïcode folder/", "/music/Ünïcode folder/"},
        {"wavNormalizeValue", "-3", "-3"},
        {"wavNormalizeValue", "32768", "100"},
        {"mp3Encoderquality", "eight", "8"},
        {"mp3PresetType", "2.5", "0"},
        {"mp3ChannelMode", "0", "0"},
        {"mp3SamplingFreq", "9", "9"},
        {"mp3BitRateQuality", "-1", "-1"},
    };
    for (const RoundTripRow& row : rows) EXPECT_EQ(roundTrip(row.valueName, row.stored), row.savedBack) << row.stored;
}

TEST_F(SettingsStoreTest, AMissingValueTakesItsDefaultAlone) {
    // Only the fifth field, wavNormalizeValue, changes: 50 becomes its default, 100. Every other
    // field keeps its stored value.
    writeSettings(registry, ConversionSettings{false, "/out", false, true, 50, 3, 7, 0, 2, 9});
    EXPECT_EQ(registry.deleteValue(settingsKeyPath, "wavNormalizeValue"), "");
    ConversionSettings settings;
    readSettings(registry, settings);
    EXPECT_EQ(settings, (ConversionSettings{false, "/out", false, true, 100, 3, 7, 0, 2, 9}));
}

// readSettings keeps index 9 and shows no message. Only the lookup reports it, and the save writes
// 9 back unchanged.
TEST_F(SettingsStoreTest, AnIndexOutsideItsTableIsReportedAndKept) {
    registry.setValue(settingsKeyPath, "mp3SamplingFreq", "9");
    ConversionSettings settings;
    readSettings(registry, settings);

    EXPECT_EQ(settings.mp3SamplingFreq, 9);
    EXPECT_EQ(frequencyFromIndex(settings.mp3SamplingFreq, dialogs), 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Error in the frequency");

    writeSettings(registry, settings);
    EXPECT_EQ(registry.getValue(settingsKeyPath, "mp3SamplingFreq"), "9");
}

// Another program holds the store: the start waits at most about a second in all and then takes the
// defaults where it cannot read; the save at quit waits a few seconds, then says the settings were
// not saved, and the store keeps what it had.
struct BusyRow {
    const char* name;
    const char* holding;    // the other program's transaction
    bool startReadsStored;  // a write transaction leaves reading possible
};

// Names each parameter in test output by its row name rather than by raw bytes.
void PrintTo(const BusyRow& row, std::ostream* out) {
    *out << row.name;
}

class BusyStoreTest : public SettingsStoreTest, public ::testing::WithParamInterface<BusyRow> {};

TEST_P(BusyStoreTest, StartUsesWhatItCanReadAndQuitSaysTheSaveFailed) {
    ConversionSettings stored;
    stored.mp3PresetType = 4;
    // The store holds preset 4 before the other connection takes its lock.
    ASSERT_EQ(writeSettings(registry, stored), std::nullopt);

    // A second connection to the same file holds its transaction until the ROLLBACK below.
    store::Database other(scratch.storePath(), store::Database::Mode::ExistingOnly);
    other.exec(GetParam().holding);

    const auto started = std::chrono::steady_clock::now();
    // The start's busy wait is capped at kStartBusyWait, and the cap is lifted again before
    // saving.
    registry.limitBusyWait(kStartBusyWait);
    registry.createKey(productKeyPath);
    registry.createKey(settingsKeyPath);
    ConversionSettings settings;
    readSettings(registry, settings);
    registry.limitBusyWait(std::nullopt);
    RecordProperty(
        "start_ms",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
    // BEGIN IMMEDIATE still lets the start read the committed 4. BEGIN EXCLUSIVE blocks reading,
    // so the start takes the default 0. Neither case shows a message.
    EXPECT_EQ(settings.mp3PresetType, GetParam().startReadsStored ? 4 : 0);
    EXPECT_TRUE(dialogs.messages.empty());

    settings.mp3PresetType = 2;
    // The save cannot write past the held lock, so it reports one message that names the store
    // path.
    saveSettings(registry, settings, dialogs);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.rfind("The settings were not saved: ", 0), 0u) << dialogs.messages[0].text;
    EXPECT_NE(dialogs.messages[0].text.find(scratch.storePath()), std::string::npos) << dialogs.messages[0].text;

    // After the rollback the store still holds 4, so the failed save wrote nothing. The next save
    // succeeds and adds no message.
    other.exec("ROLLBACK");
    EXPECT_EQ(registry.getValue(settingsKeyPath, "mp3PresetType"), "4");
    saveSettings(registry, settings, dialogs);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(registry.getValue(settingsKeyPath, "mp3PresetType"), "2");
}

INSTANTIATE_TEST_SUITE_P(Holding, BusyStoreTest,
                         ::testing::Values(BusyRow{"AWriteTransaction", "BEGIN IMMEDIATE", true},
                                           BusyRow{"AnExclusiveLock", "BEGIN EXCLUSIVE", false}),
                         [](const auto& row) { return std::string(row.param.name); });

// Without the keys (they could not be made) the defaults are used and the save does nothing.
TEST(SettingsWithoutStore, DefaultsAndASaveThatDoesNothing) {
    // Unlike the fixture, this test creates no keys.
    ScratchHome scratch;
    FakeDialogs dialogs;
    CustomRegistry registry(dialogs, "Ulvex Converter");
    ConversionSettings settings;
    settings.mp3PresetType = 4;
    readSettings(registry, settings);
    // The read replaces 4 with the default, 0.
    EXPECT_EQ(settings.mp3PresetType, 0);
    writeSettings(registry, settings);
    // getValue answers "Error" for a value under an absent key, which shows the write did not
    // create the key.
    EXPECT_EQ(registry.getValue(settingsKeyPath, "mp3PresetType"), "Error");
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace ulvex
