#pragma once

class PgDatabase;
class SqliteDatabase;

// Creates the tables when missing; safe to run on every start.
class DatabaseSchema {
public:
    static void Create(SqliteDatabase& db);
    static void Create(PgDatabase& db);
};
