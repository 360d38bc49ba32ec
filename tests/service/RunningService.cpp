#include "RunningService.h"

#include "service/SqliteDatabase.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

long long CountRows(const std::string& databasePath, const std::string& table) {
    SqliteDatabase db(databasePath, false);
    // The table name is one of the test's own constants.
    auto q = db.Prepare("SELECT COUNT(*) FROM " + table);
    return q.Step() ? q.Int(0) : -1;
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) {
    std::vector<std::string> files;
    std::error_code ec;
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
    for (int i = 0; i < 400; ++i) {
        SqliteDatabase db(databasePath, false);
        auto q = db.Prepare(sql);
        value = q.Step() ? q.Int(0) : -1;
        if (value == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return value;
}
