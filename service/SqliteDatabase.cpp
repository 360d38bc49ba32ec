/*
 * Opens one SQLite connection, sets it up and keeps its compiled statements for reuse. Prepare
 * lends out cached statements through SqliteStatement handles, while Execute runs fixed text
 * directly.
 */
#include "service/SqliteDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

SqliteDatabase::SqliteDatabase(const std::string& path, bool create) {
    // URI names (file:...?mode=memory) give tools an in-memory database.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it carries the reason and
        // must still be closed. It is null only when memory ran out.
        std::string reason = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw std::runtime_error("cannot open database " + path + ": " + reason);
    }
    sqlite3_busy_timeout(_db, 10000);
    sqlite3_extended_result_codes(_db, 1);
    Execute("PRAGMA foreign_keys = ON");
    Execute("PRAGMA journal_mode = WAL");
    Execute("PRAGMA synchronous = NORMAL");
}

SqliteDatabase::~SqliteDatabase() {
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // some.
    for (auto& entry : _statements)
        sqlite3_finalize(entry.second);
    sqlite3_close(_db);
}

SqliteStatement SqliteDatabase::Prepare(const std::string& sql) {
    // Two live handles for the same text would share one statement and its bindings, so one must
    // end before the next is requested.
    auto found = _statements.find(sql);
    if (found != _statements.end()) return SqliteStatement(found->second);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(_db));
    _statements.emplace(sql, statement);
    return SqliteStatement(statement);
}

void SqliteDatabase::Execute(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message ? message : "unknown error";
        // SQLite allocated the message, so it is copied and freed before the throw.
        sqlite3_free(message);
        throw std::runtime_error("sqlite: " + reason);
    }
}

int64_t SqliteDatabase::LastInsertId() const {
    return sqlite3_last_insert_rowid(_db);
}

int SqliteDatabase::Changes() const {
    return sqlite3_changes(_db);
}
