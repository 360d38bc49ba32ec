/*
 * Wraps a borrowed prepared statement for one use: bind, step through the rows, read columns, then
 * reset on destruction. Errors become exceptions carrying SQLite's message.
 */
#include "service/SqliteStatement.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

void Check(sqlite3_stmt* statement, int rc)
{
    if (rc != SQLITE_OK)
        throw std::runtime_error(std::string("sqlite bind: ") + sqlite3_errmsg(sqlite3_db_handle(statement)));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3_stmt* statement) : _statement(statement) {}

SqliteStatement::~SqliteStatement()
{
    // The statement stays in the connection's cache, so it is not finalised. Reset ends an
    // unfinished read, and since it keeps bound values, these are cleared separately.
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value)
{
    Check(_statement, sqlite3_bind_int64(_statement, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away before
    // Step. The explicit length keeps embedded zero bytes.
    Check(_statement, sqlite3_bind_text64(_statement, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                          SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const std::string& bytes)
{
    Check(_statement, sqlite3_bind_blob64(_statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index)
{
    Check(_statement, sqlite3_bind_null(_statement, index));
    return *this;
}

bool SqliteStatement::Step()
{
    int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw std::runtime_error(std::string("sqlite step: ") + sqlite3_errmsg(sqlite3_db_handle(_statement)));
}

void SqliteStatement::Run()
{
    // Any rows that do come are discarded.
    while (Step()) {
    }
}

int64_t SqliteStatement::Int(int column) const
{
    // NULL reads as 0; IsNull tells the two apart.
    return sqlite3_column_int64(_statement, column);
}

std::string SqliteStatement::Text(int column) const
{
    // Blob access keeps embedded zero bytes and never converts encodings.
    const void* data = sqlite3_column_blob(_statement, column);
    // Asked after the blob call, because that call may convert the value and change its length.
    int size = sqlite3_column_bytes(_statement, column);
    if (!data || size <= 0)
        return {};
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

bool SqliteStatement::IsNull(int column) const
{
    // Ask before Text, since the type is undefined after a conversion.
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}
