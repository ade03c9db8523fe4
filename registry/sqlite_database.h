#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace ulvex::store {

// A failed SQLite call, with its primary result code. Stays inside the store: the registry module
// turns it into its failure results.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }
    // The file is not a database, or its pages do not make one.
    bool meansDamagedFile() const;

private:
    int code_;
};

// How long a call waits for another program that holds the store before it fails as busy.
inline constexpr std::chrono::milliseconds kDefaultBusyWait{10'000};

// One open connection; closing it rolls back a transaction left open.
class Database {
public:
    enum class Mode { ExistingOnly, CreateIfMissing };
    Database(const std::string& path, Mode mode, std::chrono::milliseconds busyWait = kDefaultBusyWait);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql);
    int64_t lastInsertId() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// One prepared statement; binds texts and integers by 1-based position.
class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int position, const std::string& text);
    Statement& bind(int position, int64_t number);
    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    int64_t integerColumn(int column) const;
    std::string textColumn(int column) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The first column of the single row the statement gives, or nothing.
std::optional<int64_t> singleInteger(Statement& statement);

}  // namespace ulvex::store
