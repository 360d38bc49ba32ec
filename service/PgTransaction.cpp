#include "service/PgTransaction.h"

#include "service/PgDatabase.h"

namespace {

// The advisory lock key of exclusive transactions ("skarvo" in ASCII).
constexpr const char* exclusiveLock = "SELECT pg_advisory_xact_lock(126943498122863)";

}  // namespace

PgTransaction::PgTransaction(PgDatabase& db, bool exclusive) : _db(db) {
    _db.Execute("BEGIN READ WRITE");
    if (exclusive) _db.Execute(exclusiveLock);
}

PgTransaction::~PgTransaction() {
    if (!_open) return;
    try {
        _db.Execute("ROLLBACK");
    } catch (...) {
        // The connection is gone; the server dropped the transaction with it.
    }
}

void PgTransaction::Commit() {
    _db.Execute("COMMIT");
    _open = false;
}
