#pragma once
#include <map>
#include <string>

// Key/value settings from a config file (a JSON object, or key=value lines
// with '#' comments), overridden per key by the environment: the variable
// EnvName(key) wins over the file. Readers pass a safe default for every key.
// Values are never logged (some are secrets).
class Settings {
public:
    bool LoadFile(const std::string& path, std::string* error = nullptr);
    bool LoadText(const std::string& text, std::string* error = nullptr);
    void Set(const std::string& key, const std::string& value);
    void Remove(const std::string& key);
    void Clear() { _values.clear(); }

    bool Has(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback) const;
    // An unparsable value logs a warning naming the key and gives `fallback`.
    int GetInt(const std::string& key, int fallback) const;

    // "serviceBaseAddress" -> "SKARVO_SERVICE_BASE_ADDRESS".
    static std::string EnvName(const std::string& key);

    // The app's settings: the file named by $SKARVO_CONFIG, else "skarvo.conf"
    // in the working folder when there is one, else built-in defaults only.
    static Settings& App();

private:
    const std::string* Lookup(const std::string& key, std::string& envValue) const;
    std::map<std::string, std::string> _values;
};
