#include "sqlite_database.h"

#include <sqlite3.h>

#include <algorithm>

namespace ulvex::store {

namespace {

[[noreturn]] void fail(sqlite3* db, int code) {
    throw SqliteError(code & 0xff, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

}  // namespace

bool SqliteError::meansDamagedFile() const {
    return code_ == SQLITE_NOTADB || code_ == SQLITE_CORRUPT;
}

Database::Database(const std::string& path, Mode mode, std::chrono::milliseconds busyWait) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::CreateIfMissing) flags |= SQLITE_OPEN_CREATE;
    const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        const SqliteError error(code & 0xff, db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        sqlite3_close_v2(db_);
        // Made before the close, which frees the message.
        throw error;  // NOLINT(misc-throw-by-value-catch-by-reference)
    }
    sqlite3_extended_result_codes(db_, 0);
    // Another program holding the store is waited for, not reported as a failure at once.
    sqlite3_busy_timeout(db_, static_cast<int>(std::max<int64_t>(busyWait.count(), 0)));
    // A change that returned is on disk: the rollback journal (SQLite's default DELETE mode) commits
    // by removing the journal, and EXTRA also syncs the folder after that, so that a power cut cannot
    // bring the journal back and roll the change away.
    sqlite3_exec(db_, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
}

Database::~Database() {
    sqlite3_close_v2(db_);
}

void Database::exec(const char* sql) {
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) fail(db_, code);
}

int64_t Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

Statement::Statement(Database& db, const char* sql) : db_(db) {
    const int code = sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr);
    if (code != SQLITE_OK) fail(db.handle(), code);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int position, const std::string& text) {
    const int code = sqlite3_bind_text(stmt_, position, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (code != SQLITE_OK) fail(db_.handle(), code);
    return *this;
}

Statement& Statement::bind(int position, int64_t number) {
    const int code = sqlite3_bind_int64(stmt_, position, number);
    if (code != SQLITE_OK) fail(db_.handle(), code);
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    fail(db_.handle(), code);
}

void Statement::run() {
    while (step()) {
    }
}

int64_t Statement::integerColumn(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::textColumn(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (text == nullptr) return "";
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<int64_t> singleInteger(Statement& statement) {
    if (!statement.step()) return std::nullopt;
    return statement.integerColumn(0);
}

}  // namespace ulvex::store
