/*
 * Works out which languages the user prefers and picks the best of those offered. Preferred gives
 * the override when one is set, otherwise the list from the browser or the locale variables. The
 * system lists and both sides of BestMatch pass through Normalise, so "en_GB.UTF-8" and "en-GB"
 * compare as equal.
 */
#include "platform/system/UserLanguages.h"

#include <cctype>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
// An empty list is an override too and means that no language is preferred; only nullopt lets the
// system's list through.
std::optional<std::vector<std::string>>& Override() {
    static std::optional<std::vector<std::string>> languages;
    return languages;
}

std::string MainLanguage(const std::string& tag) {
    // Without a "-" find gives npos and substr keeps the whole tag, so "da-dk" and "da" both give
    // "da".
    return tag.substr(0, tag.find('-'));
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(char*, skarvo_browser_languages, (), {
    var list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
    var text = Array.prototype.join.call(list, ",");
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

std::vector<std::string> SystemLanguages() {
    char* text = skarvo_browser_languages();
    std::string list = text;
    // The script allocated this text with _malloc, so it is freed here once `list` holds a copy.
    free(text);
    std::vector<std::string> out;
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        if (std::string tag = UserLanguages::Normalise(list.substr(at, end - at)); !tag.empty()) out.push_back(tag);
        at = end + 1;
    }
    return out;
}
#else
std::vector<std::string> SystemLanguages() {
    // LANGUAGE lists several ("da:en"), but only when a locale is set at all.
    auto get = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    // The first of the three that is not empty decides, even when it is "C" and a later one names
    // a language.
    std::string locale = get("LC_ALL");
    if (locale.empty()) locale = get("LC_MESSAGES");
    if (locale.empty()) locale = get("LANG");
    std::vector<std::string> out;
    if (UserLanguages::Normalise(locale).empty()) return out;
    const std::string list = get("LANGUAGE");
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find(':', at);
        if (end == std::string::npos) end = list.size();
        if (std::string tag = UserLanguages::Normalise(list.substr(at, end - at)); !tag.empty()) out.push_back(tag);
        at = end + 1;
    }
    // The locale itself comes last: LANG=en_GB.UTF-8 with LANGUAGE=da:en gives da, en, en-gb. It
    // may repeat an entry, which does not change what BestMatch finds.
    out.push_back(UserLanguages::Normalise(locale));
    return out;
}
#endif
}  // namespace

std::vector<std::string> UserLanguages::Preferred() {
    if (Override()) return *Override();
    return SystemLanguages();
}

void UserLanguages::SetOverride(std::optional<std::vector<std::string>> languages) {
    Override() = std::move(languages);
}

std::string UserLanguages::Normalise(const std::string& tag) {
    std::string out;
    for (char c : tag) {
        if (c == '.' || c == '@') break;  // encoding and modifier of a locale name
        out += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    while (!out.empty() && out.front() == ' ')
        out.erase(0, 1);
    // The encoding is cut off by now, so "C.UTF-8" arrives here as "c" and names no language
    // either.
    if (out == "c" || out == "posix") return "";
    return out;
}

// The order of `preferred` outweighs the closeness of a match. With "en-us", "da" preferred and
// "da", "en-GB" offered, "en-us" equals neither but shares "en" with index 1, so 1 is returned
// before "da" is tried.
int UserLanguages::BestMatch(const std::vector<std::string>& preferred, const std::vector<std::string>& offered) {
    for (const std::string& wanted : preferred) {
        const std::string tag = Normalise(wanted);
        if (tag.empty()) continue;
        int sameMain = -1;
        for (size_t i = 0; i < offered.size(); ++i) {
            const std::string code = Normalise(offered[i]);
            if (code.empty()) continue;
            if (code == tag) return static_cast<int>(i);
            // Only remembered, since a later offer may still equal the tag. Among several that
            // share the main language, the first offered wins.
            if (sameMain < 0 && MainLanguage(code) == MainLanguage(tag)) sameMain = static_cast<int>(i);
        }
        if (sameMain >= 0) return sameMain;
    }
    return -1;
}
