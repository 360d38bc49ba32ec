#pragma once

#include <cstdint>
#include <string>

struct sqlite3_stmt;

// A cached prepared statement in use: values are bound by position (from 1),
// never spliced into SQL. Reset and unbound when the handle goes away.
class SqliteStatement {
public:
    explicit SqliteStatement(sqlite3_stmt* statement);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& Bind(int index, const std::string& value);
    SqliteStatement& BindBlob(int index, const std::string& bytes);
    SqliteStatement& BindNull(int index);

    // true while a row is available; throws on a database error.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* _statement;
};
