// The cost of one registry read and one write on this machine, each beside the bare SQLite calls
// that do the same open-do-close against the same store file.
#include "custom_registry.h"
#include "dialogs.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A Dialogs that asks no one: every message box is answered Ok, and both the open dialog and the
// folder picker return an empty path.
class SilentDialogs final : public ulvex::Dialogs {
public:
    ulvex::MessageAnswer messageBox(const std::string&, const std::string&, ulvex::MessageButtons,
                                    ulvex::MessageIcon) override {
        return ulvex::MessageAnswer::Ok;
    }
    std::string showOpen(const ulvex::OpenFileRequest&) override { return ""; }
    std::string pickFolder(const std::string&, const std::string&) override { return ""; }
};

// Times each call on its own and returns the middle one; nth_element only places the middle
// element, which is all a median needs. The run counts used are odd, so runs / 2 is the exact
// middle: with 2001 runs, index 1000 has 1000 times on each side. runs must be at least 1, or
// there is no element to index.
double medianMicroseconds(int runs, const std::function<void(int)>& operation) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        operation(i);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<size_t>(runs / 2)];
}

// The same statements without the registry module: open, one statement in a transaction, close.
void bareSqlite(const std::string& path, const char* sql, const std::string& name) {
    // Opens read-write without SQLITE_OPEN_CREATE, so the store file must already exist; the
    // registry made it before this is called. BEGIN IMMEDIATE takes the write lock for reads too,
    // and the busy timeout waits up to 10 s for it. SQLITE_TRANSIENT has SQLite copy the name. No
    // return codes are checked, so only the time counts.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

void report(const char* what, double ours, double bare) {
    std::printf("registry %-5s median %9.1f us   bare SQLite %9.1f us   ratio %.2f\n", what, ours, bare, ours / bare);
}

}  // namespace

int main() {
    // mkdtemp replaces the XXXXXX in place, which is why it is given the string's own buffer; a
    // failure ends the bench with status 1.
    std::string folder = (std::filesystem::temp_directory_path() / "ulvex-registry-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return 1;
    // Set, overwriting any value, before the registry is built, so everything that reads
    // XDG_CONFIG_HOME from here on sees the temporary folder that remove_all deletes at the end.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);

    SilentDialogs dialogs;
    ulvex::CustomRegistry registry(dialogs, "Ulvex Converter");
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Zorvik-UlvexConversion\\Settings";
    // The key is made and given a value before any timing, so the reads fetch a value that exists,
    // and this key is the highest id that the bare statements pick with max(id).
    registry.createKey(key);
    registry.setValue(key, "mainDecodePath", "/home/someone/Music");
    // bareSqlite opens this same path, so both sides of each ratio work on one file.
    const std::string path = registry.storePath();
    // The settings key is the last one made.
    const char* bareRead = "SELECT data FROM vals WHERE key = (SELECT max(id) FROM keys) AND name = ?1";
    const char* bareWrite = "INSERT OR REPLACE INTO vals(key, name, data) VALUES((SELECT max(id) FROM keys), ?1, 'x')";

    constexpr int kReads = 2001;
    constexpr int kWrites = 201;
    const double read = medianMicroseconds(kReads, [&](int) { registry.getValue(key, "mainDecodePath", "c"); });
    const double bareReadTime = medianMicroseconds(kReads, [&](int) { bareSqlite(path, bareRead, "mainDecodePath"); });
    // Each registry write stores a different value (the run's index). The bare write always stores
    // 'x' under the name "w".
    const double write = medianMicroseconds(kWrites, [&](int i) { registry.setValue(key, "v", std::to_string(i)); });
    const double bareWriteTime = medianMicroseconds(kWrites, [&](int) { bareSqlite(path, bareWrite, "w"); });
    report("read", read, bareReadTime);
    report("write", write, bareWriteTime);

    std::filesystem::remove_all(folder);
    return 0;
}
