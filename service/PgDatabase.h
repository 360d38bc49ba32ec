#pragma once

#include "service/PgStatement.h"

#include <string>
#include <unordered_map>

struct pg_conn;
class PgTransaction;

// One PostgreSQL connection with its prepared statements. Used by one thread
// at a time (the pool hands it out). SQL is written with SQLite's numbered
// parameters (?1, ?2...), so both backends run the same statement texts.
class PgDatabase {
public:
    using Transaction = PgTransaction;

    // Connects to a postgresql:// address; throws with the reason on failure.
    // statementTimeoutMs: the server ends a longer statement (0: no bound).
    explicit PgDatabase(const std::string& url, int statementTimeoutMs = 0);
    ~PgDatabase();
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    PgStatement Prepare(const std::string& sql);
    // For fixed DDL and transaction control only; never for outside values.
    void Execute(const std::string& sql);
    // The value the last insert drew from a sequence in this session.
    int64_t LastInsertId();
    int Changes() const { return _changes; }

    // False once the server went away: the pool then opens a new connection.
    bool Usable();
    // The address without its password, for logs.
    static std::string Redacted(const std::string& url);
    // ?N placeholders become $N (outside quoted text).
    static std::string Numbered(const std::string& sql);

private:
    friend class PgStatement;
    // Prepares on first use; the server's name of the statement.
    const std::string& StatementName(const std::string& sql, int blobMask, int count);
    [[noreturn]] void Fail(const std::string& what);
    // Sends what a PQsend call queued and collects its result within the
    // thread's deadline; a server that does not answer in time costs the
    // connection. The result of the statement (the first error of several).
    struct pg_result* Finish(bool sent, const std::string& what);
    // Waits until the socket is ready for `events` or the deadline passes.
    void WaitFor(short events, const std::string& what);
    [[noreturn]] void Abandon(const std::string& what);

    pg_conn* _conn = nullptr;
    std::unordered_map<std::string, std::string> _statements;
    int _changes = 0;
};
