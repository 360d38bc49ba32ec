#include "service/SqliteTransaction.h"

#include "service/SqliteDatabase.h"

SqliteTransaction::SqliteTransaction(SqliteDatabase& db, bool) : _db(db)
{
    _db.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    if (!_open)
        return;
    try {
        _db.Execute("ROLLBACK");
    } catch (...) {
        // Nothing more to undo: the connection already dropped the transaction.
    }
}

void SqliteTransaction::Commit()
{
    _db.Execute("COMMIT");
    _open = false;
}
