#pragma once

class SqliteDatabase;

// BEGIN IMMEDIATE on construction; rolled back unless committed. Writers
// on one file are serialised anyway, so every transaction is exclusive.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db, bool exclusive = false);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void Commit();

private:
    SqliteDatabase& _db;
    bool _open = true;
};
