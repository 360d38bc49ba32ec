/*
 * Stores named texts as files or, in the web build, as local-storage entries. Read, Write and
 * Remove get their place from Location, which on the desktop follows StoredSettings::path(), so
 * pointing that store elsewhere moves these texts too. WriteAtomically also serves the settings
 * store for its own file.
 */
#include "platform/system/StoredFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/StoredSettings.h"
#include "platform/web/BrowserStorage.h"

namespace fs = std::filesystem;

std::string StoredFile::Location(const std::string& name) {
#ifdef __EMSCRIPTEN__
    return "skarvo_" + name;
#else
    fs::path settings = StoredSettings::path();
    return (settings.parent_path() / name).string();
#endif
}

bool StoredFile::Read(const std::string& name, std::string& text) {
#ifdef __EMSCRIPTEN__
    return BrowserStorage::Read(Location(name), text);
#else
    std::ifstream in(Location(name), std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
#endif
}

bool StoredFile::Write(const std::string& name, const std::string& text) {
#ifdef __EMSCRIPTEN__
    return BrowserStorage::Write(Location(name), text);
#else
    return WriteAtomically(Location(name), text);
#endif
}

bool StoredFile::Remove(const std::string& name) {
#ifdef __EMSCRIPTEN__
    return BrowserStorage::Remove(Location(name));
#else
    std::error_code ec;
    // A file that does not exist sets no error code, so removing it counts as success.
    fs::remove(Location(name), ec);
    return !ec;
#endif
}

bool StoredFile::WriteAtomically(const std::string& path, const std::string& text) {
#ifdef __EMSCRIPTEN__
    (void)path;
    (void)text;
    return false;
#else
    const fs::path target = path;
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    fs::path temp = target;
    temp += ".tmp";
    {
        // The flush brings a write error to light while the target is still untouched, and the end
        // of this scope closes the file before it is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) return false;
    }
    fs::rename(temp, target, ec);
    return !ec;
#endif
}
