#pragma once

#include "service/PgDatabase.h"
#include "service/SqlServiceStore.h"

#include <memory>
#include <mutex>

// The store on a PostgreSQL database that several service instances share.
// One instance at a time delivers the outbox: it holds a session lock that
// the server releases when that instance goes away, so another one takes
// over.
class PgServiceStore : public SqlServiceStore<PgDatabase> {
public:
    PgServiceStore(DatabasePool<PgDatabase>& pool, std::string pictureBase);
    ~PgServiceStore() override;

    bool HoldsOutbox() override;
    int64_t SharedOutboxPollMs() const override { return 1000; }

private:
    std::mutex _mutex;
    std::unique_ptr<PgDatabase> _outboxSession;
    bool _holding = false;
};
