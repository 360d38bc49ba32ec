#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SqliteDatabase;

// Hands each request thread a connection of its own; connections are opened
// on demand and kept for reuse.
class DatabasePool {
public:
    class Lease {
    public:
        Lease(DatabasePool& pool, std::unique_ptr<SqliteDatabase> db);
        ~Lease();
        Lease(Lease&&) = default;
        SqliteDatabase& operator*() const { return *_db; }
        SqliteDatabase* operator->() const { return _db.get(); }

    private:
        DatabasePool* _pool;
        std::unique_ptr<SqliteDatabase> _db;
    };

    explicit DatabasePool(std::string path);
    ~DatabasePool();

    Lease Acquire();
    const std::string& path() const { return _path; }

private:
    void Release(std::unique_ptr<SqliteDatabase> db);

    std::string _path;
    std::mutex _mutex;
    std::vector<std::unique_ptr<SqliteDatabase>> _idle;
};
