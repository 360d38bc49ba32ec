/*
 * Chooses where a file the user asked for should go. Find tries the desktop's configured folder,
 * then a plain folder in the home, then the working folder, and FreeName makes a dated path in a
 * folder. Neither creates anything, and the file system queries take an error_code, so a failed
 * query counts as a no instead of throwing.
 */
#include "app/UserFolder.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/system/Culture.h"

std::string UserFolder::Find(const std::string& xdgName, const std::string& plainName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const char* homeVar = std::getenv("HOME");
    const std::string home = homeVar && *homeVar ? homeVar : "";
    std::string named;
    if (!home.empty()) {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        std::ifstream in((config && *config ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs");
        std::string line;
        const std::string key = "XDG_" + xdgName + "_DIR=";
        while (std::getline(in, line)) {
            if (line.rfind(key, 0) != 0) continue;
            // Example: for "DESKTOP" and the home /home/user, the value "$HOME/Desk" loses its
            // quotes and becomes /home/user/Desk. The loop reads on, so the last matching line
            // counts.
            named = line.substr(key.size());
            if (named.size() >= 2 && named.front() == '"' && named.back() == '"')
                named = named.substr(1, named.size() - 2);
            if (named.rfind("$HOME", 0) == 0) named = home + named.substr(5);
        }
    }
    for (const std::string& folder : {named, home.empty() ? std::string() : home + "/" + plainName})
        if (!folder.empty() && fs::is_directory(folder, ec) && !fs::equivalent(folder, home, ec)) return folder;
    return fs::current_path(ec).string();
}

std::string UserFolder::FreeName(const std::string& folder, const std::string& stem, const std::string& extension) {
    namespace fs = std::filesystem;
    std::tm now = Culture::LocalNow();
    char date[32];
    const std::string dated = stem + "-" + (std::strftime(date, sizeof date, "%Y-%m-%d", &now) ? date : "");
    std::error_code ec;
    fs::path path = fs::path(folder) / (dated + extension);
    // The first candidate has no number; if it exists, the next ones end in -2, -3 and so on
    // before the extension.
    for (int n = 2; fs::exists(path, ec) && n < 10000; ++n)
        path = fs::path(folder) / (dated + "-" + std::to_string(n) + extension);
    return path.string();
}
