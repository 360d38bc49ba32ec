/*
 * Reads configuration text into a key/value map and answers lookups from it, asking the
 * environment first each time. LoadFile hands a file's text to LoadText, which takes it as JSON
 * when the first character that is not white space is "{" and as key=value lines otherwise. The
 * getters go through Lookup, so a variable changed at run time shows at the next read. App()
 * builds the shared instance once, on first use.
 */
#include "platform/system/Settings.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/system/JsonText.h"
#include "platform/system/Log.h"
#include "platform/system/ReachProbe.h"

namespace {
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}
}  // namespace

bool Settings::LoadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read settings file " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string err;
    if (!LoadText(ss.str(), &err)) {
        if (error) *error = path + ": " + err;
        return false;
    }
    return true;
}

bool Settings::LoadText(const std::string& text, std::string* error) {
    SKARVO_REACHED("Settings");
    std::string trimmed = Trim(text);
    // Filled completely before _values is touched, so text that fails part way leaves the settings
    // as they were. On success the keys are merged in: a known key is overwritten, and keys the
    // text does not name stay.
    std::map<std::string, std::string> values;
    if (!trimmed.empty() && trimmed[0] == '{') {
        nlohmann::json doc;
        std::string reason;
        if (!JsonText::Parse(trimmed, doc, reason) || !doc.is_object()) {
            if (error) *error = "not a valid JSON object";
            return false;
        }
        for (auto& [key, value] : doc.items()) {
            if (value.is_string())
                values[key] = value.get<std::string>();
            else if (value.is_number() || value.is_boolean())
                values[key] = value.dump();
            else {
                if (error) *error = "setting \"" + key + "\" must be a text, number or boolean";
                return false;
            }
        }
    } else {
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            // Counted before blank and comment lines are skipped, so the number in an error is the
            // line's place in the text.
            ++number;
            std::string t = Trim(line);
            if (t.empty() || t[0] == '#') continue;
            // Only the first "=" splits the line: "a=b=c" gives key "a" and value "b=c". An empty
            // value is accepted, an empty key is not.
            size_t eq = t.find('=');
            if (eq == std::string::npos || Trim(t.substr(0, eq)).empty()) {
                if (error) *error = "line " + std::to_string(number) + " is not key=value";
                return false;
            }
            values[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
        }
    }
    for (auto& [k, v] : values) _values[k] = v;
    return true;
}

void Settings::Set(const std::string& key, const std::string& value) { _values[key] = value; }
void Settings::Remove(const std::string& key) { _values.erase(key); }

// The result points either at `envValue` or into _values, so the caller must keep `envValue` alive
// while using it. A variable that is set but empty still wins over the stored value.
const std::string* Settings::Lookup(const std::string& key, std::string& envValue) const {
    if (const char* env = std::getenv(EnvName(key).c_str())) {
        envValue = env;
        return &envValue;
    }
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

bool Settings::Has(const std::string& key) const {
    std::string env;
    return Lookup(key, env) != nullptr;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    std::string env;
    const std::string* v = Lookup(key, env);
    return v ? *v : fallback;
}

int Settings::GetInt(const std::string& key, int fallback) const {
    std::string env;
    const std::string* v = Lookup(key, env);
    if (!v) return fallback;
    std::string t = Trim(*v);
    int out = 0;
    const char* first = t.data();
    // from_chars accepts a leading "-" but no "+", so "+5" is read from the "5" on.
    if (!t.empty() && *first == '+') ++first;
    auto r = std::from_chars(first, t.data() + t.size(), out);
    // The whole text must be a number that fits an int: "12px" stops at the "p" and 99999999999 is
    // out of range, so both give the fallback, as does an empty value.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
        Log::Warning("Setting " + key + " is not a whole number; the default is used");
        return fallback;
    }
    return out;
}

std::string Settings::EnvName(const std::string& key) {
    std::string out = "SKARVO_";
    for (size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        // A word break is seen only where a capital follows a lower-case letter, so "baseURL"
        // gives SKARVO_BASE_URL, with the capitals kept together.
        if (std::isupper(static_cast<unsigned char>(c)) && i > 0 &&
            std::islower(static_cast<unsigned char>(key[i - 1])))
            out += '_';
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else
            out += '_';
    }
    return out;
}

Settings& Settings::App() {
    static Settings settings = [] {
        Settings s;
        std::string path;
        if (const char* env = std::getenv("SKARVO_CONFIG")) path = env;
        std::string error;
        // An empty SKARVO_CONFIG counts as unset. A named file that fails to load does not lead on
        // to skarvo.conf.
        if (!path.empty()) {
            if (!s.LoadFile(path, &error)) Log::Warning("Settings: " + error + "; built-in defaults are used");
        } else if (std::ifstream("skarvo.conf")) {
            if (!s.LoadFile("skarvo.conf", &error)) Log::Warning("Settings: " + error + "; built-in defaults are used");
        }
        return s;
    }();
    return settings;
}
