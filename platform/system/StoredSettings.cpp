/*
 * Holds integer settings in one process-wide store that mirrors a JSON text in a file or in
 * browser storage. Access by key starts with EnsureLoaded, which reads the text once for a path; a
 * change then goes through Save, which writes the whole map out again. SetPath drops the values in
 * memory, so the next access reads from the new place.
 */
#include "platform/system/StoredSettings.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/system/JsonText.h"
#include "platform/system/Log.h"
#include "platform/system/ReachProbe.h"
#include "platform/system/StoredFile.h"
#include "platform/web/BrowserStorage.h"

namespace {
struct Store {
    std::string path;
    // Tells a store that was read and found empty from one that has not been read yet.
    bool loaded = false;
    std::map<std::string, int> values;
};

Store& TheStore() {
    static Store store;
    return store;
}

// The whole store as one JSON text: a file, or in the web build the page's
// local storage under the path as key.
bool ReadText(const std::string& path, std::string& text) {
#ifdef __EMSCRIPTEN__
    return BrowserStorage::Read(path, text);
#else
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
#endif
}

std::string DefaultPath() {
#ifdef __EMSCRIPTEN__
    return "skarvo_settings";
#endif
    // A variable that is set but empty counts as unset, and the next one is tried. With none of
    // them, the file is in the working folder.
    if (const char* p = std::getenv("SKARVO_PREFS"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/skarvo/settings.json";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/skarvo/settings.json";
    return "skarvo-settings.json";
}
}  // namespace

void StoredSettings::SetPath(const std::string& path) {
    Store& s = TheStore();
    s.path = path;
    s.loaded = false;
    s.values.clear();
}

std::string StoredSettings::path() {
    Store& s = TheStore();
    // Worked out on first use and then kept, so later changes to the environment have no effect.
    // SetPath with an empty path brings the default back.
    if (s.path.empty()) s.path = DefaultPath();
    return s.path;
}

void StoredSettings::EnsureLoaded() {
    Store& s = TheStore();
    if (s.loaded) return;
    // Set before the read, so a missing or damaged file is tried once, with one warning, and not
    // again on each access. The store then starts out empty.
    s.loaded = true;
    s.values.clear();
    std::string text;
    if (!ReadText(path(), text)) return;  // first run
    SKARVO_REACHED("StoredSettings");
    nlohmann::json doc;
    std::string error;
    if (!JsonText::Parse(text, doc, error) || !doc.is_object()) {
        Log::Warning("Stored settings file is damaged and is ignored: " + path());
        return;
    }
    // Entries are judged one by one: 1.5 is no integer and 3000000000 is above INT32_MAX, so both
    // are left out while the rest still loads.
    for (auto& [key, value] : doc.items())
        if (value.is_number_integer()) {
            auto v = value.get<int64_t>();
            if (v >= INT32_MIN && v <= INT32_MAX) s.values[key] = static_cast<int>(v);
        }
}

void StoredSettings::Save() {
    Store& s = TheStore();
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : s.values)
        doc[key] = value;
#ifdef __EMSCRIPTEN__
    bool written = BrowserStorage::Write(path(), doc.dump());
#else
    bool written = StoredFile::WriteAtomically(path(), doc.dump(2));
#endif
    // After a failed write the values stay in memory, so this run goes on with them.
    if (!written) Log::Warning("Stored settings could not be written: " + path());
}

bool StoredSettings::HasKey(const std::string& key) {
    EnsureLoaded();
    return TheStore().values.count(key) > 0;
}

int StoredSettings::GetInt(const std::string& key, int fallback) {
    EnsureLoaded();
    auto& values = TheStore().values;
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

void StoredSettings::SetInt(const std::string& key, int value) {
    EnsureLoaded();
    TheStore().values[key] = value;
    Save();
}

void StoredSettings::DeleteKey(const std::string& key) {
    EnsureLoaded();
    // erase gives 0 for a key that is not there, and then nothing is written.
    if (TheStore().values.erase(key)) Save();
}
