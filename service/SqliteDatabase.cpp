/*
 * Opens and configures one SQLite connection, caches its prepared statements and turns SQLite
 * errors into exceptions. Two callbacks tie the connection to the calling thread's deadline: one
 * decides how long to wait for a lock, the other stops long statements. Both look the deadline up
 * when they run, so a pooled connection follows its current user.
 */
#include "service/SqliteDatabase.h"

#include "service/DatabaseDeadline.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Without a deadline (start-up, imports) a lock is waited for this long.
constexpr int64_t defaultBusyMs = 10000;

// Waits for a lock held by another connection until the thread's deadline.
int WaitWhileBusy(void* context, int count) {
    // Points at the connection's _busySinceMs, which keeps the start time between calls for the
    // same lock.
    auto* startedMs = static_cast<int64_t*>(context);
    const int64_t now = DatabaseDeadline::NowMs();
    // SQLite passes 0 on the first call for a lock, so a new wait restarts the clock: started at
    // 5000 without a deadline, it ends at 15000.
    if (count == 0) *startedMs = now;
    const int64_t deadline = DatabaseDeadline::Current();
    const int64_t until = deadline == DatabaseDeadline::none ? *startedMs + defaultBusyMs : deadline;
    // Returning 0 makes SQLite give up with a busy error.
    if (now >= until) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(count < 10 ? 1 : 5));
    return 1;
}

// A statement running past the deadline is interrupted.
int PastDeadline(void*) {
    return DatabaseDeadline::NowMs() >= DatabaseDeadline::Current() ? 1 : 0;
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path, bool create) {
    // URI names (file:...?mode=memory) give tools an in-memory database.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the reason and must be closed;
        // copy the text first.
        std::string reason = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw std::runtime_error("cannot open database " + path + ": " + reason);
    }
    sqlite3_busy_handler(_db, WaitWhileBusy, &_busySinceMs);
    sqlite3_progress_handler(_db, 1000, PastDeadline, nullptr);
    sqlite3_extended_result_codes(_db, 1);
    // SQLite keeps this setting per connection, so it has to be repeated on each open.
    Execute("PRAGMA foreign_keys = ON");
    Execute("PRAGMA journal_mode = WAL");
    Execute("PRAGMA synchronous = NORMAL");
    // A checkpoint after big saves cuts the log back instead of keeping its peak size.
    Execute("PRAGMA journal_size_limit = 67108864");
}

SqliteDatabase::~SqliteDatabase() {
    // SQLite refuses to close a connection that still has unfinalized statements.
    for (auto& entry : _statements)
        sqlite3_finalize(entry.second);
    sqlite3_close(_db);
}

// Two handles for the same text share one sqlite3_stmt, so let the first go before preparing that
// text again.
SqliteStatement SqliteDatabase::Prepare(const std::string& sql) {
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
