/*
 * Shared helpers that let the service tests look at a service from outside: table rows over a
 * second database connection, files straight from a folder, and polling loops for results that
 * arrive later. During static initialization SKARVO_TEST_POSTGRES is read, and when it is set a
 * hook is installed that creates a PostgreSQL database for a service folder. The waiting helpers
 * return the last thing they saw even when time ran out, so callers must still check it.
 */
#include "RunningService.h"

#include "TestPostgres.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// A database per service folder: the folder's name, hex-coded (names fold case).
std::string DatabaseName(const std::string& folder) {
    static const char digits[] = "0123456789abcdef";
    std::string name = "skarvo_";
    // Hex keeps names apart that differ only in case: "A" becomes 41 and "a" becomes 61. The
    // unsigned char keeps c >> 4 within 0 to 15 for bytes above 127.
    for (unsigned char c : std::filesystem::path(folder).filename().string()) {
        name += digits[c >> 4];
        name += digits[c & 15];
    }
    return name;
}

const bool onDatabaseServer = [] {
    const char* state = std::getenv("SKARVO_TEST_POSTGRES");
    if (!state || !*state) return false;
    const std::string urlFile = std::string(state) + "/url";
    // urlFile is captured by value because the hook outlives this initializer. The file is read on
    // each call, so a missing one fails the test that needs a database.
    ServiceProcess::DatabaseServer() = [urlFile](const std::string& folder) {
        std::ifstream in(urlFile);
        std::string url;
        if (!std::getline(in, url) || url.empty())
            throw std::runtime_error("no PostgreSQL server for the tests: " + urlFile + " is missing");
        return TestPostgres::CreateDatabase(url, DatabaseName(folder));
    };
    return true;
}();

}  // namespace

bool OnDatabaseServer() {
    return onDatabaseServer;
}

long long CountRows(const std::string& databasePath, const std::string& table) {
    // The table name is one of the test's own constants.
    return WithDatabase(databasePath, [&](auto& db) {
        auto q = db.Prepare("SELECT COUNT(*) FROM " + table);
        return q.Step() ? q.Int(0) : -1;
    });
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == extension) files.push_back(entry.path().string());
    return files;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> WaitForFiles(const std::string& folder, const std::string& extension, size_t count) {
    std::vector<std::string> files;
    for (int i = 0; i < 200; ++i) {
        files = FilesIn(folder, extension);
        if (files.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return files;
}

long long WaitForCount(const std::string& databasePath, const std::string& sql, long long expected) {
    long long value = -1;
    // The pauses add up to 10 seconds at most, and each try opens a new connection.
    for (int i = 0; i < 400; ++i) {
        value = WithDatabase(databasePath, [&](auto& db) {
            auto q = db.Prepare(sql);
            return q.Step() ? q.Int(0) : -1;
        });
        if (value == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return value;
}
