#include "registry_store.h"

#include "root_keys.h"
#include "sqlite_database.h"
#include "store_file.h"

#include <sqlite3.h>

#include <exception>

namespace ulvex::store {

namespace {

constexpr int kSchemaVersion = 1;

// True when the tables had to be made.
bool ensureSchema(Database& db) {
    Statement version(db, "PRAGMA user_version");
    if (singleInteger(version).value_or(0) >= kSchemaVersion) return false;
    db.exec(
        "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY, parent INTEGER, name TEXT COLLATE NOCASE,"
        " UNIQUE(parent, name));"
        "CREATE TABLE IF NOT EXISTS vals(key INTEGER, name TEXT COLLATE NOCASE, data TEXT,"
        " PRIMARY KEY(key, name));"
        "PRAGMA user_version = 1;");
    for (const auto& root : kRootKeys)
        Statement(db,
                  "INSERT INTO keys(parent, name) SELECT NULL, ?1"
                  " WHERE NOT EXISTS (SELECT 1 FROM keys WHERE parent IS NULL AND name = ?1 COLLATE BINARY)")
            .bind(1, std::string(root.first))
            .run();
    return true;
}

// Root names compare exactly; the names below them without ASCII case.
std::optional<int64_t> findRoot(Database& db, const std::string& root) {
    Statement find(db, "SELECT id FROM keys WHERE parent IS NULL AND name = ?1 COLLATE BINARY");
    return singleInteger(find.bind(1, root));
}

std::optional<int64_t> findChild(Database& db, int64_t parent, const std::string& name) {
    Statement find(db, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
    return singleInteger(find.bind(1, parent).bind(2, name));
}

std::optional<int64_t> findKey(Database& db, const KeyName& key) {
    std::optional<int64_t> id = findRoot(db, key.root);
    for (const std::string& level : key.levels) {
        if (!id) break;
        id = findChild(db, *id, level);
    }
    return id;
}

int64_t insertKey(Database& db, int64_t parent, const std::string& name) {
    Statement(db, "INSERT INTO keys(parent, name) VALUES(?1, ?2)").bind(1, parent).bind(2, name).run();
    return db.lastInsertId();
}

// Existing levels keep the case they were created with.
std::optional<int64_t> createLevels(Database& db, const KeyName& key) {
    std::optional<int64_t> id = findRoot(db, key.root);
    for (const std::string& level : key.levels) {
        if (!id) break;
        const auto child = findChild(db, *id, level);
        id = child ? *child : insertKey(db, *id, level);
    }
    return id;
}

// An existing value keeps the name it was created with.
void storeValue(Database& db, int64_t key, const std::string& name, const std::string& data) {
    Statement(db,
              "INSERT INTO vals(key, name, data) VALUES(?1, ?2, ?3)"
              " ON CONFLICT(key, name) DO UPDATE SET data = excluded.data")
        .bind(1, key)
        .bind(2, name)
        .bind(3, data)
        .run();
}

bool hasSubkeys(Database& db, int64_t id) {
    Statement find(db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    return singleInteger(find.bind(1, id)).has_value();
}

// An empty level ("A\\B", "\A") names no key.
bool wellFormed(const KeyName& key) {
    for (const std::string& level : key.levels)
        if (level.empty()) return false;
    return true;
}

template <typename Work>
auto readTransaction(const std::string& path, std::chrono::milliseconds busyWait, Work work)
    -> decltype(work(std::declval<Database&>())) {
    try {
        Database db(path, Database::Mode::ExistingOnly, busyWait);
        db.exec("BEGIN");
        auto result = work(db);
        db.exec("COMMIT");
        return result;
    } catch (const std::exception&) {
        return {};
    }
}

// What a change may do to the store file. A change that stores something replaces a file that is
// not a database by a fresh store (the damaged file moved aside); one that would also succeed in a
// fresh store makes the store where there is none yet; a change that only deletes does neither.
enum class Change { Delete, Store, StoreMakingTheFile };

// work(db, keysLost) returns whether it changed anything. keysLost is true when the store had lost
// its keys: a damaged file that has just been replaced, or an existing file without tables (an
// empty file). BEGIN IMMEDIATE takes the write lock at once, so two writers queue (for the busy
// wait) instead of deadlocking.
// `failure`, when given, receives the reason of a failure.
template <typename Work>
bool writeTransaction(const std::string& path, std::chrono::milliseconds busyWait, Change change, Work work,
                      std::string* failure = nullptr) {
    bool replacedDamaged = false;
    const auto fail = [failure](const std::string& reason) {
        if (failure) *failure = reason;
        return false;
    };
    for (;;) {
        try {
            const bool mayCreate = change == Change::StoreMakingTheFile || replacedDamaged;
            const StoreFile file = mayCreate ? prepareStoreFile(path) : StoreFile::Existing;
            if (file == StoreFile::Unavailable) return fail("its folder or file cannot be made");
            Database db(path, mayCreate ? Database::Mode::CreateIfMissing : Database::Mode::ExistingOnly, busyWait);
            db.exec("BEGIN IMMEDIATE");
            if (isForeignStore(db)) throw SqliteError(SQLITE_NOTADB, "the file is not a settings store");
            const bool tablesMade = ensureSchema(db);
            const bool changed = work(db, replacedDamaged || (tablesMade && file == StoreFile::Existing));
            db.exec(changed ? "COMMIT" : "ROLLBACK");
            return changed;
        } catch (const SqliteError& error) {
            if (change == Change::Delete || replacedDamaged || !error.meansDamagedFile()) return fail(error.what());
        } catch (const std::exception& error) {
            return fail(error.what());
        }
        moveDamagedStoreAside(path);
        replacedDamaged = true;
    }
}

}  // namespace

std::optional<std::string> RegistryStore::readValue(const KeyName& key, const std::string& valueName) const {
    if (!wellFormed(key)) return std::nullopt;
    return readTransaction(path_, busyWait_, [&](Database& db) -> std::optional<std::string> {
        const auto id = findKey(db, key);
        if (!id) return std::nullopt;
        Statement read(db, "SELECT data FROM vals WHERE key = ?1 AND name = ?2");
        if (!read.bind(1, *id).bind(2, valueName).step()) return std::nullopt;
        return read.textColumn(0);
    });
}

bool RegistryStore::writeValue(const KeyName& key, const std::string& valueName, const std::string& data) const {
    if (!wellFormed(key)) return false;
    // The roots exist in every store, even in one not made yet.
    const Change change = key.levels.empty() ? Change::StoreMakingTheFile : Change::Store;
    return writeTransaction(path_, busyWait_, change, [&](Database& db, bool keysLost) {
        // A key lost with a damaged store was not deleted by anyone: it is made again so that the
        // write is not lost too.
        const auto id = keysLost ? createLevels(db, key) : findKey(db, key);
        if (!id) return false;
        storeValue(db, *id, valueName, data);
        return true;
    });
}

std::map<std::string, std::string> RegistryStore::readValues(const KeyName& key,
                                                             const std::vector<std::string>& names) const {
    if (!wellFormed(key)) return {};
    return readTransaction(path_, busyWait_, [&](Database& db) {
        std::map<std::string, std::string> found;
        const auto id = findKey(db, key);
        if (!id) return found;
        for (const std::string& name : names) {
            Statement read(db, "SELECT data FROM vals WHERE key = ?1 AND name = ?2");
            if (read.bind(1, *id).bind(2, name).step()) found.emplace(name, read.textColumn(0));
        }
        return found;
    });
}

std::optional<std::string> RegistryStore::writeValues(const KeyName& key, const Values& values) const {
    if (!wellFormed(key)) return "the key name is not valid";
    std::string failure = "its key is missing";
    const bool written = writeTransaction(
        path_, busyWait_, Change::Store,
        [&](Database& db, bool keysLost) {
            const auto id = keysLost ? createLevels(db, key) : findKey(db, key);
            if (!id) return false;
            for (const auto& [name, data] : values) storeValue(db, *id, name, data);
            return true;
        },
        &failure);
    if (written) return std::nullopt;
    return failure;
}

bool RegistryStore::createKey(const KeyName& key) const {
    if (!wellFormed(key)) return false;
    return writeTransaction(path_, busyWait_, Change::StoreMakingTheFile,
                            [&](Database& db, bool) { return createLevels(db, key).has_value(); });
}

bool RegistryStore::deleteKey(const KeyName& key) const {
    if (!wellFormed(key) || key.levels.empty()) return false;
    return writeTransaction(path_, busyWait_, Change::Delete, [&](Database& db, bool) {
        const auto id = findKey(db, key);
        if (!id || hasSubkeys(db, *id)) return false;
        Statement(db, "DELETE FROM vals WHERE key = ?1").bind(1, *id).run();
        Statement(db, "DELETE FROM keys WHERE id = ?1").bind(1, *id).run();
        return true;
    });
}

bool RegistryStore::deleteValue(const KeyName& key, const std::string& valueName) const {
    if (!wellFormed(key)) return false;
    bool keyFound = false;
    writeTransaction(path_, busyWait_, Change::Delete, [&](Database& db, bool) {
        const auto id = findKey(db, key);
        keyFound = id.has_value();
        if (keyFound)
            Statement(db, "DELETE FROM vals WHERE key = ?1 AND name = ?2").bind(1, *id).bind(2, valueName).run();
        return keyFound;
    });
    return keyFound;
}

}  // namespace ulvex::store
