#pragma once
#include <string>

// Integer values by key that survive restarts, kept in one small JSON file.
// The file is $SKARVO_PREFS, else $XDG_CONFIG_HOME/skarvo/settings.json, else
// ~/.config/skarvo/settings.json. Every write is saved at once. The web build
// keeps the same JSON text in the page's local storage under "skarvo_settings".
class StoredSettings {
public:
    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetInt(const std::string& key, int value);
    static void DeleteKey(const std::string& key);

    // Points the store at another file (app shells, tests); it is read on next use.
    static void SetPath(const std::string& path);
    static std::string path();

private:
    static void EnsureLoaded();
    static void Save();
};
