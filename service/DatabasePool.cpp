#include "service/DatabasePool.h"

#include "service/SqliteDatabase.h"

DatabasePool::Lease::Lease(DatabasePool& pool, std::unique_ptr<SqliteDatabase> db)
    : _pool(&pool), _db(std::move(db))
{
}

DatabasePool::Lease::~Lease()
{
    if (_db)
        _pool->Release(std::move(_db));
}

DatabasePool::DatabasePool(std::string path) : _path(std::move(path)) {}

DatabasePool::~DatabasePool() = default;

DatabasePool::Lease DatabasePool::Acquire()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_idle.empty()) {
            auto db = std::move(_idle.back());
            _idle.pop_back();
            return Lease(*this, std::move(db));
        }
    }
    return Lease(*this, std::make_unique<SqliteDatabase>(_path, false));
}

void DatabasePool::Release(std::unique_ptr<SqliteDatabase> db)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _idle.push_back(std::move(db));
}
