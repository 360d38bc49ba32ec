/*
 * Adds to the SQL store a check that the path still leads to the file seen at construction, by
 * comparing device and inode numbers.
 */
#include "service/SqliteServiceStore.h"

#include <sys/stat.h>

#include <stdexcept>

SqliteServiceStore::SqliteServiceStore(DatabasePool<SqliteDatabase>& pool, std::string pictureBase)
    : SqlServiceStore(pool, std::move(pictureBase)) {
    // In-memory databases (URIs) have no file to watch.
    struct stat info {};
    _watchFile = ::stat(_pool.path().c_str(), &info) == 0;
    _device = info.st_dev;
    _inode = info.st_ino;
}

void SqliteServiceStore::CheckTarget() {
    if (!_watchFile) return;
    struct stat info {};
    if (::stat(_pool.path().c_str(), &info) != 0)
        throw std::runtime_error("the database file " + _pool.path() + " is gone");
    // A new file at the same path has another inode, even with identical content.
    if (info.st_dev != _device || info.st_ino != _inode)
        throw std::runtime_error("the database file " + _pool.path() + " was replaced");
}
