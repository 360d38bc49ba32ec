#pragma once
#include <string>

// The page's local storage (kept per origin across visits), for the web build.
class BrowserStorage {
public:
    // False when the key is not stored or there is no storage.
    static bool Read(const std::string& key, std::string& value);
    // False when the browser refuses (storage full or disabled).
    static bool Write(const std::string& key, const std::string& value);
    // False when the browser refuses; a key that is not stored counts as removed.
    static bool Remove(const std::string& key);
};
