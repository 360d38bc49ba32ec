#pragma once

class PgDatabase;

// BEGIN on construction; rolled back unless committed. An exclusive
// transaction also waits for every other exclusive one on the same database
// (schema set-up, seeding, imports), whichever instance runs it.
class PgTransaction {
public:
    explicit PgTransaction(PgDatabase& db, bool exclusive = false);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

    void Commit();

private:
    PgDatabase& _db;
    bool _open = true;
};
