#include "RunningService.h"

#include "service/SqliteDatabase.h"

#include <filesystem>
#include <fstream>
#include <sstream>

long long CountRows(const std::string& databasePath, const std::string& table)
{
    SqliteDatabase db(databasePath, false);
    // The table name is one of the test's own constants.
    auto q = db.Prepare("SELECT COUNT(*) FROM " + table);
    return q.Step() ? q.Int(0) : -1;
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == extension)
            files.push_back(entry.path().string());
    return files;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
