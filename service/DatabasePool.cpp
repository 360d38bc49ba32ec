/*
 * Supplies the one step of the pool that differs by backend, opening a connection; only PgDatabase
 * receives the statement timeout.
 */
#include "service/DatabasePool.h"

#include "service/PgDatabase.h"
#include "service/SqliteDatabase.h"

template <>
std::unique_ptr<SqliteDatabase> DatabasePool<SqliteDatabase>::Open() {
    return std::make_unique<SqliteDatabase>(_target, false);
}

template <>
std::unique_ptr<PgDatabase> DatabasePool<PgDatabase>::Open() {
    return std::make_unique<PgDatabase>(_target, _statementTimeoutMs);
}
