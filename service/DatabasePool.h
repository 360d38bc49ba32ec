#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Hands each request thread a connection of its own; connections are opened
// on demand and kept for reuse while they stay usable (a connection to a
// server that went away is dropped, and the next one connects anew).
template <class Db>
class DatabasePool {
public:
    class Lease {
    public:
        Lease(DatabasePool& pool, std::unique_ptr<Db> db) : _pool(&pool), _db(std::move(db)) {}
        ~Lease() {
            if (_db) _pool->Release(std::move(_db));
        }
        Lease(Lease&&) = default;
        Db& operator*() const { return *_db; }
        Db* operator->() const { return _db.get(); }

    private:
        DatabasePool* _pool;
        std::unique_ptr<Db> _db;
    };

    // target is the file path or the server address the connections open;
    // statementTimeoutMs bounds each statement on the server (0: no bound).
    explicit DatabasePool(std::string target, int statementTimeoutMs = 0)
        : _target(std::move(target)), _statementTimeoutMs(statementTimeoutMs) {}

    Lease Acquire() {
        for (;;) {
            std::unique_ptr<Db> db;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                if (_idle.empty()) break;
                db = std::move(_idle.back());
                _idle.pop_back();
            }
            if (db->Usable()) return Lease(*this, std::move(db));
        }
        return Lease(*this, Open());
    }

    const std::string& path() const { return _target; }
    // A connection of its own, outside the pool.
    std::unique_ptr<Db> Open();

private:
    void Release(std::unique_ptr<Db> db) {
        if (!db->Usable()) return;
        std::lock_guard<std::mutex> lock(_mutex);
        _idle.push_back(std::move(db));
    }

    std::string _target;
    int _statementTimeoutMs;
    std::mutex _mutex;
    std::vector<std::unique_ptr<Db>> _idle;
};
