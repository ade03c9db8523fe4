/*
 * Exercises CustomRegistry's key and value operations against a store file under a scratch home,
 * with FakeDialogs capturing the message boxes it would show. The fixture builds a fresh
 * ScratchHome before the registry, so the store path points into a temporary config directory.
 * storeColumn then reads the SQLite tables directly to check what was actually written. The tests
 * pin down how root names are parsed, the "Error" or empty results each operation returns,
 * case-insensitive name matching, and the rules for creating and deleting keys.
 */
#include "custom_registry.h"
#include "fake_dialogs.h"
#include "scratch_home.h"
#include "store_queries.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ulvex {
namespace {

using testing::FakeDialogs;
using testing::ScratchHome;
using testing::storeColumn;

// Each test that uses this key first creates it or a key below it, because the store starts out
// absent in a fresh scratch home.
const std::string kTestKey = "HKEY_CURRENT_USER\\Software\\UlvexTest";

class RegistryTest : public ::testing::Test {
protected:
    // Declared before registry, so HOME and XDG_CONFIG_HOME point at the scratch directory by the
    // time the registry is constructed; members initialise in declaration order.
    ScratchHome scratch;
    FakeDialogs dialogs;
    // The second argument becomes the caption of every message box this registry shows, as
    // MessageCarriesTheRunningProgramsTitle checks.
    CustomRegistry registry{dialogs, "install"};
};

// Only the seven exact upper-case names map to a handle; a change of case, a trailing space, an
// appended subkey or the empty string all give 0.
TEST(GetRootKey, SevenRootNamesComparedExactly) {
    const std::pair<std::string, uint32_t> rows[] = {
        {"HKEY_CLASSES_ROOT", 0x80000000},
        {"HKEY_CURRENT_USER", 0x80000001},
        {"HKEY_LOCAL_MACHINE", 0x80000002},
        {"HKEY_USERS", 0x80000003},
        {"HKEY_PERFORMANCE_DATA", 0x80000004},
        {"HKEY_CURRENT_CONFIG", 0x80000005},
        {"HKEY_DYN_DATA", 0x80000006},
        {"hkey_local_machine", 0},
        {"HKEY_Local_Machine", 0},
        {"HKEY_LOCAL_MACHINE ", 0},
        {"HKEY_LOCAL_MACHINE\\Software", 0},
        {"", 0},
    };
    // Streaming the name identifies the failing row in the output.
    for (const auto& [name, handle] : rows) EXPECT_EQ(CustomRegistry::getRootKey(name), handle) << name;
}

// One parseKeyPath case: the input path, the root it should report, what the path argument holds
// afterwards, and whether one Incorrect Format message is expected.
struct ParseRow {
    std::string keyPath;
    uint32_t root;
    std::string subkeyPath;
    bool message;
};

// A path starting with the upper-case HKEY_ prefix but naming no known root gives root 0, loses
// its first component and shows no message. A lower-case prefix, no prefix, a bare HKEY, the empty
// string, or a root followed by an empty subkey leaves the path as given and shows one message.
TEST_F(RegistryTest, ParseKeyPathSplitsOrShowsIncorrectFormat) {
    const ParseRow rows[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\Zorvik-UlvexConversion\\Settings", 0x80000002,
         "Software\\Zorvik-UlvexConversion\\Settings", false},
        {"HKEY_LOCAL_MACHINE", 0x80000002, "", false},
        {"HKEY_CLASSES_ROOT\\.mp3\\ShellEx", 0x80000000, ".mp3\\ShellEx", false},
        {"HKEY_Local_Machine\\Software", 0, "Software", false},
        {"HKEY_", 0, "", false},
        {"hkey_local_machine\\Software", 0, "hkey_local_machine\\Software", true},
        {"Software\\Zorvik-UlvexConversion", 0, "Software\\Zorvik-UlvexConversion", true},
        {"HKEY_CLASSES_ROOT\\", 0, "HKEY_CLASSES_ROOT\\", true},
        {"HKEY", 0, "HKEY", true},
        {"", 0, "", true},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.keyPath);
        // Cleared per row, so the count below reflects only this row's call.
        dialogs.messages.clear();
        std::string keyPath = row.keyPath;
        // Seeded non-zero, so a row expecting 0 proves that parseKeyPath writes the root rather
        // than leaving it untouched.
        uint32_t root = 12345;
        registry.parseKeyPath(keyPath, root);
        EXPECT_EQ(root, row.root);
        EXPECT_EQ(keyPath, row.subkeyPath);
        ASSERT_EQ(dialogs.messages.size(), row.message ? 1u : 0u);
        if (row.message) {
            // The message embeds the path as passed in, which for these rows is also what the
            // argument still holds.
            EXPECT_EQ(dialogs.messages[0].text, "Incorrect Format:\n\n" + row.keyPath);
            EXPECT_EQ(dialogs.messages[0].caption, "install");
            EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
        }
    }
}

// A root followed by an empty component is rejected with a message whose caption comes from the
// registry the call went through, not from the fixture's registry.
TEST_F(RegistryTest, MessageCarriesTheRunningProgramsTitle) {
    CustomRegistry converterRegistry(dialogs, "Ulvex Converter");
    converterRegistry.createKey("HKEY_CLASSES_ROOT\\");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Ulvex Converter");
}

// message says whether each of the six calls below shows the format message. Paths with an unknown
// upper-case HKEY_ root are refused without one.
struct NoRootRow {
    std::string keyPath;
    bool message;
};

// Nothing is opened, created, written or deleted: the store file never comes into being.
TEST_F(RegistryTest, PathsWithoutRootGiveNoRootResultsAndTouchNothing) {
    const NoRootRow rows[] = {
        {"Software\\UlvexTest", true},       {"hkey_current_user\\Software", true},
        {"HKEY_CURRENT_USER\\Test\\", true}, {"HKEY", true},
        {"HKEY_Current_User\\Test", false},  {"HKEY_NOWHERE", false},
    };
    for (const NoRootRow& row : rows) {
        SCOPED_TRACE(row.keyPath);
        dialogs.messages.clear();
        registry.createKey(row.keyPath);
        registry.setValue(row.keyPath, "Name", "text");
        registry.deleteKey(row.keyPath);
        // With no root, both getValue forms return empty (the defaulted form does not return its
        // default), while deleteValue returns Error.
        EXPECT_EQ(registry.getValue(row.keyPath, "Name"), "");
        EXPECT_EQ(registry.getValue(row.keyPath, "Name", "default"), "");
        EXPECT_EQ(registry.deleteValue(row.keyPath, "Name"), "Error");
        // There are six calls per row, and each shows its own message when the format is wrong, so
        // a malformed path gives 6 messages and an unknown HKEY_ root gives none.
        EXPECT_EQ(dialogs.messages.size(), row.message ? 6u : 0u);
    }
    // Because this holds after every row, none of the calls opened or created the store.
    EXPECT_FALSE(std::filesystem::exists(scratch.storePath()));
}

// A bare root parses to an empty subkey, so a value set there belongs to the root key's own row.
TEST_F(RegistryTest, RootAloneAddressesTheRootKeysOwnValues) {
    registry.setValue("HKEY_LOCAL_MACHINE", "RootValue", "on the root");
    EXPECT_EQ(registry.getValue("HKEY_LOCAL_MACHINE", "RootValue"), "on the root");
    // The seven roots are separate trees.
    EXPECT_EQ(registry.getValue("HKEY_CURRENT_USER", "RootValue"), "Error");
    // A bare root is valid input, so no format message appears.
    EXPECT_TRUE(dialogs.messages.empty());
}

// Repeating a create and adding a sibling under existing levels must insert only the new key rows:
// A, B and C once, then B2.
TEST_F(RegistryTest, CreateKeyMakesEveryMissingLevelOnce) {
    registry.createKey("HKEY_CLASSES_ROOT\\A\\B\\C");
    registry.createKey("HKEY_CLASSES_ROOT\\A\\B\\C");
    registry.createKey("HKEY_CLASSES_ROOT\\A\\B2");
    // Root rows have a null parent, so this filter lists only created keys, in insertion order by
    // id.
    EXPECT_EQ(storeColumn(scratch.storePath(), "SELECT name FROM keys WHERE parent IS NOT NULL ORDER BY id"),
              (std::vector<std::string>{"A", "B", "C", "B2"}));
    // deleteValue returns empty whenever the key opens, even if the value is absent, so an empty
    // result proves each intermediate level exists.
    for (const char* keyPath : {"HKEY_CLASSES_ROOT\\A", "HKEY_CLASSES_ROOT\\A\\B", "HKEY_CLASSES_ROOT\\A\\B\\C"})
        EXPECT_EQ(registry.deleteValue(keyPath, "none"), "") << keyPath;
}

// A doubled backslash gives an empty component. Such a path creates nothing, not even the levels
// before the empty one, and setValue through it writes no value.
TEST_F(RegistryTest, EmptyKeyNamesAreRefused) {
    registry.createKey("HKEY_CLASSES_ROOT\\Kept");
    registry.createKey("HKEY_CLASSES_ROOT\\A\\\\B");
    registry.createKey("HKEY_CLASSES_ROOT\\\\A");
    registry.setValue("HKEY_CLASSES_ROOT\\\\Kept", "Name", "text");
    EXPECT_EQ(storeColumn(scratch.storePath(), "SELECT name FROM keys WHERE parent IS NOT NULL"),
              std::vector<std::string>{"Kept"});
    EXPECT_EQ(storeColumn(scratch.storePath(), "SELECT count(*) FROM vals"), std::vector<std::string>{"0"});
}

// setValue never creates the key it writes to. A later createKey makes the key but brings no value
// with it, so the earlier write went nowhere.
TEST_F(RegistryTest, SetValueIntoMissingKeyCreatesNothing) {
    registry.createKey(kTestKey);
    registry.setValue(kTestKey + "\\Missing", "Name", "text");
    EXPECT_EQ(registry.getValue(kTestKey + "\\Missing", "Name"), "Error");
    registry.createKey(kTestKey + "\\Missing");
    EXPECT_EQ(registry.getValue(kTestKey + "\\Missing", "Name"), "Error");
}

// installResult is what the two-argument getValue returns, and converterResult is what the
// three-argument form with "default" returns.
struct ReadRow {
    std::string name;
    std::string keyPath;
    std::optional<std::string> stored;  // nothing: the value is not set
    std::string installResult;
    std::string converterResult;
};

// Failures come back as Error from the two-argument form and as the supplied default from the
// three-argument form. Text of 513 characters (514 with its NUL) still reads back, while 514
// characters fail. A read returns the text only up to its first NUL.
TEST_F(RegistryTest, BothGetValueFormsReportFailuresTheirOwnWay) {
    registry.createKey(kTestKey);
    const std::string text512(512, 'x');
    const std::string text513(513, 'y');
    const ReadRow rows[] = {
        {"stored text", kTestKey, "text", "text", "text"},
        {"empty text", kTestKey, "", "", ""},
        {"missing value", kTestKey, std::nullopt, "Error", "default"},
        {"missing key", kTestKey + "\\Missing", std::nullopt, "Error", "default"},
        {"512 characters", kTestKey, text512, text512, text512},
        {"513 characters: with its NUL it just fits", kTestKey, text513, text513, text513},
        {"514 characters", kTestKey, std::string(514, 'z'), "Error", "default"},
        {"a long text", kTestKey, std::string(5000, 'z'), "Error", "default"},
        {"text up to the first NUL", kTestKey, std::string("ab\0cd", 5), "ab", "ab"},
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared first, so a row with no stored value reads a missing value rather than the
        // previous row's value.
        registry.deleteValue(kTestKey, "Value");
        if (row.stored) registry.setValue(row.keyPath, "Value", *row.stored);
        EXPECT_EQ(registry.getValue(row.keyPath, "Value"), row.installResult);
        EXPECT_EQ(registry.getValue(row.keyPath, "Value", "default"), row.converterResult);
    }
}

// Paths and value names match regardless of case, but the store keeps the first spelling used.
// Later calls with other casing reuse the existing rows and only change the data.
TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    registry.createKey("HKEY_CURRENT_USER\\Software\\MixedCase");
    registry.createKey("HKEY_CURRENT_USER\\SOFTWARE\\mixedcase\\Inner");
    registry.setValue("HKEY_CURRENT_USER\\software\\MIXEDCASE", "Volume", "1");
    registry.setValue("HKEY_CURRENT_USER\\Software\\MixedCase", "VOLUME", "2");

    EXPECT_EQ(registry.getValue("HKEY_CURRENT_USER\\SoFtWaRe\\mIxEdCaSe", "volume"), "2");
    // Inner exists but has no empty-named value, so the three-argument read returns its default.
    EXPECT_EQ(registry.getValue("HKEY_CURRENT_USER\\software\\mixedcase\\INNER", "", "none"), "none");
    EXPECT_EQ(storeColumn(scratch.storePath(), "SELECT name FROM keys WHERE parent IS NOT NULL ORDER BY id"),
              (std::vector<std::string>{"Software", "MixedCase", "Inner"}));
    // Only one row: the VOLUME write updated Volume rather than adding a second value.
    EXPECT_EQ(storeColumn(scratch.storePath(), "SELECT name FROM vals"), std::vector<std::string>{"Volume"});
}

// The empty value name addresses the key's default value, which is stored, read and deleted like
// any named value without touching the others.
TEST_F(RegistryTest, DefaultValueHasTheEmptyName) {
    registry.createKey(kTestKey);
    registry.setValue(kTestKey, "", "the default");
    registry.setValue(kTestKey, "Named", "named");
    EXPECT_EQ(registry.getValue(kTestKey, ""), "the default");
    EXPECT_EQ(registry.deleteValue(kTestKey, ""), "");
    EXPECT_EQ(registry.getValue(kTestKey, ""), "Error");
    EXPECT_EQ(registry.getValue(kTestKey, "Named"), "named");
}

// deleteValue returns empty whenever the key opens, whether or not the value existed, and returns
// Error only when the key itself is missing.
TEST_F(RegistryTest, DeleteValueSaysWhetherTheKeyCouldBeOpened) {
    registry.createKey(kTestKey);
    registry.setValue(kTestKey, "Present", "x");
    EXPECT_EQ(registry.deleteValue(kTestKey, "Present"), "");
    EXPECT_EQ(registry.getValue(kTestKey, "Present"), "Error");
    EXPECT_EQ(registry.deleteValue(kTestKey, "NeverThere"), "");
    EXPECT_EQ(registry.deleteValue(kTestKey + "\\Missing", "Present"), "Error");
}

// A key with a subkey is kept, along with its values. Removing the child first, here through a
// differently cased name, lets the parent go, and the parent's values are removed with it rather
// than left in vals.
TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubkeys) {
    const std::string parent = kTestKey + "\\Parent";
    registry.createKey(parent + "\\Child");
    registry.setValue(parent, "Value", "kept");

    registry.deleteKey(parent);
    EXPECT_EQ(registry.getValue(parent, "Value"), "kept");

    registry.deleteKey(parent + "\\CHILD");
    // Error shows that the child key no longer opens.
    EXPECT_EQ(registry.deleteValue(parent + "\\Child", "x"), "Error");
    registry.deleteKey(parent);
    EXPECT_EQ(registry.deleteValue(parent, "x"), "Error");

    // Its values went with it.
    registry.createKey(parent);
    EXPECT_EQ(registry.getValue(parent, "Value"), "Error");
    EXPECT_EQ(storeColumn(scratch.storePath(), "SELECT count(*) FROM vals"), std::vector<std::string>{"0"});
}

// Deleting a bare root or a missing key is ignored: the root's value survives and the store still
// holds exactly seven parentless rows.
TEST_F(RegistryTest, RootsAndMissingKeysAreNotDeleted) {
    registry.setValue("HKEY_USERS", "Value", "x");
    registry.deleteKey("HKEY_USERS");
    registry.deleteKey("HKEY_USERS\\Missing");
    EXPECT_EQ(registry.getValue("HKEY_USERS", "Value"), "x");
    EXPECT_EQ(storeColumn(scratch.storePath(), "SELECT count(*) FROM keys WHERE parent IS NULL"),
              std::vector<std::string>{"7"});
}

// parseKeyPath rewrites the string it is given; the public operations must not pass that rewrite
// back into the caller's string.
TEST_F(RegistryTest, CallersTextsStayUnchanged) {
    const std::string keyPath = kTestKey + "\\Unchanged";
    registry.createKey(keyPath);
    registry.setValue(keyPath, "Name", "text");
    EXPECT_EQ(registry.getValue(keyPath, "Name"), "text");
    EXPECT_EQ(keyPath, kTestKey + "\\Unchanged");
}

}  // namespace
}  // namespace ulvex
