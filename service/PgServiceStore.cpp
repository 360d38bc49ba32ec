#include "service/PgServiceStore.h"

namespace {

// The session lock of the instance that delivers the outbox.
constexpr const char* outboxLock = "SELECT pg_try_advisory_lock(126943498122864)";

}  // namespace

PgServiceStore::PgServiceStore(DatabasePool<PgDatabase>& pool, std::string pictureBase)
    : SqlServiceStore(pool, std::move(pictureBase)) {
}

PgServiceStore::~PgServiceStore() = default;

bool PgServiceStore::HoldsOutbox() {
    std::lock_guard lock(_mutex);
    if (_outboxSession && !_outboxSession->Usable()) {
        // The server dropped the session, and the lock with it.
        _outboxSession.reset();
        _holding = false;
    }
    if (_holding) return true;
    if (!_outboxSession) _outboxSession = _pool.Open();
    auto q = _outboxSession->Prepare(outboxLock);
    _holding = q.Step() && q.Int(0) != 0;
    return _holding;
}
