/*
 * Keeps one libpq connection and sends statements over it without blocking beyond the calling
 * thread's DatabaseDeadline. Execute, StatementName and PgStatement queue a request with a PQsend
 * call and hand its outcome to Finish, which flushes it, waits for the socket in WaitFor and
 * collects the results. Errors become exceptions in two ways: Fail leaves the connection in place,
 * while Abandon closes it after a missed deadline. Prepared statements live in the server session,
 * so _statements is valid only for the current _conn and is cleared along with it.
 */
#include "service/PgDatabase.h"

#include "service/DatabaseDeadline.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr Oid byteaType = 17;

// libpq's messages span lines; the log takes one.
std::string OneLine(const char* message) {
    std::string text;
    for (const char* c = message ? message : ""; *c; ++c) {
        const bool space = *c == '\n' || *c == '\t' || *c == '\r';
        if (!space)
            text += *c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? "unknown error" : text;
}

bool Failed(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
}

// Notices (a server shutting down, say) come with the error that follows.
void IgnoreNotice(void*, const char*) {
}

}  // namespace

PgDatabase::PgDatabase(const std::string& url, int statementTimeoutMs) {
    // Keywords before the address are defaults the address may override.
    const std::string options = "-c statement_timeout=" + std::to_string(statementTimeoutMs);
    // Whole seconds, rounded up and kept within 2 to 5: 2500 ms left gives 3, 400 ms gives 2 and
    // 9000 ms gives 5. Without a deadline it is 5.
    const int64_t left = DatabaseDeadline::RemainingMs();
    const std::string connectSeconds =
        std::to_string(left == DatabaseDeadline::none ? 5 : std::clamp<int64_t>((left + 999) / 1000, 2, 5));
    const char* keys[] = {"connect_timeout", "options", "application_name", "dbname", nullptr};
    const char* values[] = {connectSeconds.c_str(), options.c_str(), "skarvo-service", url.c_str(), nullptr};
    // The final 1 lets libpq expand dbname as a full connection address instead of a plain
    // database name.
    _conn = PQconnectdbParams(keys, values, 1);
    if (!_conn || PQstatus(_conn) != CONNECTION_OK) {
        std::string reason = _conn ? OneLine(PQerrorMessage(_conn)) : "out of memory";
        // The destructor does not run when a constructor throws, so the failed connection is freed
        // here, after its message has been copied.
        PQfinish(_conn);
        _conn = nullptr;
        throw std::runtime_error("cannot connect to PostgreSQL at " + Redacted(url) + ": " + reason);
    }
    PQsetNoticeProcessor(_conn, IgnoreNotice, nullptr);
    // Writes never block: a stalled server must not hold a thread past its deadline.
    PQsetnonblocking(_conn, 1);
}

PgDatabase::~PgDatabase() {
    PQfinish(_conn);
}

void PgDatabase::Fail(const std::string& what) {
    throw std::runtime_error("postgresql " + what + ": " + OneLine(PQerrorMessage(_conn)));
}

bool PgDatabase::Usable() {
    // A connection still inside a transaction counts as unusable too, since its next user would
    // continue that transaction.
    if (!_conn || PQstatus(_conn) != CONNECTION_OK || PQtransactionStatus(_conn) != PQTRANS_IDLE) return false;
    // An idle connection has nothing to read unless the server said goodbye.
    pollfd socket{PQsocket(_conn), POLLIN, 0};
    if (socket.fd < 0) return false;
    // A timeout of 0 only looks and never waits. Reading the server's close is what makes libpq
    // mark the connection as bad, which the last line then sees. Notifications that arrived are
    // freed unread.
    if (::poll(&socket, 1, 0) > 0) {
        PQconsumeInput(_conn);
        while (PGnotify* notice = PQnotifies(_conn))
            PQfreemem(notice);
    }
    return PQstatus(_conn) == CONNECTION_OK;
}

void PgDatabase::WaitFor(short events, const std::string& what) {
    const int64_t left = DatabaseDeadline::RemainingMs();
    pollfd socket{PQsocket(_conn), events, 0};
    if (socket.fd < 0) Fail(what);
    for (;;) {
        // The remaining time is asked for again on each round, so a wait interrupted by a signal
        // does not start over with the full time. -1 makes poll wait without limit.
        const int timeout = left == DatabaseDeadline::none ? -1 : static_cast<int>(DatabaseDeadline::RemainingMs());
        const int ready = ::poll(&socket, 1, timeout);
        if (ready > 0) return;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) Abandon(what);
        Fail(what);
    }
}

void PgDatabase::Abandon(const std::string& what) {
    // The server may still be busy with the statement; the connection goes.
    PQfinish(_conn);
    _conn = nullptr;
    // The names belong to the closed session; a later lookup must not find them.
    _statements.clear();
    throw std::runtime_error("postgresql " + what + ": the database did not answer in time");
}

PGresult* PgDatabase::Finish(bool sent, const std::string& what) {
    if (!sent) Fail(what);
    for (;;) {
        // PQflush returns 0 when all is sent, 1 when data is left and -1 on failure. Reading in
        // between matters: a server blocked on its own output may stop taking input, and both
        // sides would wait for each other.
        const int flushed = PQflush(_conn);
        if (flushed == 0) break;
        if (flushed < 0) Fail(what);
        WaitFor(POLLIN | POLLOUT, what);
        // The server may talk back while the request is still going out.
        if (!PQconsumeInput(_conn)) Fail(what);
    }
    PGresult* kept = nullptr;
    // libpq accepts no new command until PQgetResult has returned null, so the loop reads on even
    // after an error. A text with several statements gives several results: the last one is kept,
    // unless one failed, which then stays.
    for (;;) {
        while (PQisBusy(_conn)) {
            try {
                WaitFor(POLLIN, what);
            } catch (...) {
                // WaitFor may throw from Fail or Abandon, and kept is a raw pointer that nothing
                // else would free.
                PQclear(kept);
                throw;
            }
            if (!PQconsumeInput(_conn)) {
                PQclear(kept);
                Fail(what);
            }
        }
        PGresult* result = PQgetResult(_conn);
        if (!result) break;
        if (kept && Failed(kept)) {
            PQclear(result);
            continue;
        }
        PQclear(kept);
        kept = result;
    }
    return kept;
}

void PgDatabase::Execute(const std::string& sql) {
    PGresult* result = Finish(PQsendQuery(_conn, sql.c_str()) == 1, "execute");
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    // The result can go before Fail, which takes its message from the connection.
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail("execute");
}

int64_t PgDatabase::LastInsertId() {
    // lastval() is an error in a session that has not yet drawn from a sequence, so this throws
    // then instead of returning 0.
    auto q = Prepare("SELECT lastval()");
    return q.Step() ? q.Int(0) : 0;
}

PgStatement PgDatabase::Prepare(const std::string& sql) {
    return PgStatement(*this, sql);
}

const std::string& PgDatabase::StatementName(const std::string& sql, int blobMask, int count) {
    // The lookup uses the SQL text alone, so the parameter types and count of the first use stay
    // in force for that text on this connection.
    auto found = _statements.find(sql);
    if (found != _statements.end()) return found->second;
    std::string name = "s" + std::to_string(_statements.size() + 1);
    // Type 0 lets the server infer the parameter's type; only blobs are declared. A blobMask of 5
    // marks the first and third parameters.
    std::vector<Oid> types(static_cast<size_t>(count), 0);
    for (int i = 0; i < count && i < 31; ++i)
        if (blobMask & (1 << i)) types[static_cast<size_t>(i)] = byteaType;
    PGresult* result = Finish(
        PQsendPrepare(_conn, name.c_str(), Numbered(sql).c_str(), count, types.empty() ? nullptr : types.data()) == 1,
        "prepare");
    const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok) Fail("prepare");
    // Stored only after the server accepted it, so a failed prepare is tried again at the next
    // use.
    return _statements.emplace(sql, std::move(name)).first->second;
}

std::string PgDatabase::Numbered(const std::string& sql) {
    std::string out;
    out.reserve(sql.size());
    bool quoted = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A doubled quote inside a literal flips this twice and so changes nothing. "a = ?1 AND b
        // = '?2'" becomes "a = $1 AND b = '?2'", and a ? without a digit after it stays as it is.
        if (c == '\'') quoted = !quoted;
        const bool placeholder =
            !quoted && c == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]));
        out += placeholder ? '$' : c;
    }
    return out;
}

std::string PgDatabase::Redacted(const std::string& url) {
    const size_t scheme = url.find("://");
    // Without a scheme, such as in the keyword form, the parts are not told apart here, so none of
    // the text is shown.
    if (scheme == std::string::npos) return "(a PostgreSQL address)";
    const size_t start = scheme + 3;
    const size_t end = std::min(url.find_first_of("/?", start), url.size());
    std::string authority = url.substr(start, end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        // The last @ ends the user part, so a password may itself contain one. "u:p@db:5432"
        // becomes "u@db:5432"; in "db:5432" there is no @ and the colon is the port's.
        const size_t colon = authority.find(':');
        if (colon < at) authority.erase(colon, at - colon);
    }
    std::string rest = url.substr(end);
    const size_t query = rest.find('?');
    if (query != std::string::npos) {
        std::string kept;
        size_t from = query + 1;
        while (from <= rest.size()) {
            size_t amp = std::min(rest.find('&', from), rest.size());
            std::string pair = rest.substr(from, amp - from);
            // Kept pairs are joined afresh, so "?password=x&a=1" becomes "?a=1" and a query with
            // nothing else disappears along with its question mark.
            if (!pair.empty() && pair.rfind("password=", 0) != 0) kept += (kept.empty() ? "?" : "&") + pair;
            from = amp + 1;
        }
        rest = rest.substr(0, query) + kept;
    }
    return url.substr(0, start) + authority + rest;
}
