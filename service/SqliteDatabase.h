#pragma once

#include "service/SqliteStatement.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct sqlite3;
class SqliteTransaction;

// One SQLite connection with its prepared-statement cache. Used by one
// thread at a time (the pool hands it out).
class SqliteDatabase {
public:
    using Transaction = SqliteTransaction;

    // Opens (creating when asked) the file; throws with the reason on failure.
    SqliteDatabase(const std::string& path, bool create);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Statement handle for a constant SQL text, prepared once per connection.
    SqliteStatement Prepare(const std::string& sql);
    // For fixed DDL and pragmas only; never for outside values.
    void Execute(const std::string& sql);
    int64_t LastInsertId() const;
    int Changes() const;
    // A file connection stays usable; the pool keeps it.
    bool Usable() const { return true; }

private:
    sqlite3* _db = nullptr;
    int64_t _busySinceMs = 0;
    std::unordered_map<std::string, struct sqlite3_stmt*> _statements;
};
