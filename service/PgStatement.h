#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PgDatabase;
struct pg_result;

// A statement in use on a PostgreSQL connection, with the calls of
// SqliteStatement: values are bound by position (from 1) and sent apart from
// the SQL text; the statement runs at the first Step() or Run().
class PgStatement {
public:
    PgStatement(PgDatabase& db, std::string sql);
    ~PgStatement();
    PgStatement(PgStatement&& other) noexcept;
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;
    PgStatement& operator=(PgStatement&&) = delete;

    PgStatement& Bind(int index, int64_t value);
    PgStatement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    PgStatement& Bind(int index, const std::string& value);
    PgStatement& BindBlob(int index, const std::string& bytes);
    PgStatement& BindNull(int index);

    // true while a row is available; throws on a database error.
    bool Step();
    void Run();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    struct Value {
        std::string bytes;
        bool null = true;
        bool blob = false;
    };

    Value& Slot(int index);
    void Execute();

    PgDatabase* _db;
    std::string _sql;
    std::vector<Value> _values;
    pg_result* _result = nullptr;
    int _row = -1;
};
