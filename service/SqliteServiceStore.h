#pragma once

#include "service/SqlServiceStore.h"
#include "service/SqliteDatabase.h"

// The store on one SQLite file.
class SqliteServiceStore : public SqlServiceStore<SqliteDatabase> {
public:
    SqliteServiceStore(DatabasePool<SqliteDatabase>& pool, std::string pictureBase);

    // Open connections keep writing to a file that was deleted or replaced;
    // nothing would reach the file at the path, so that is a failure.
    void CheckTarget() override;

private:
    bool _watchFile = false;
    unsigned long long _device = 0;
    unsigned long long _inode = 0;
};
