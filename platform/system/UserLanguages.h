#pragma once
#include <optional>
#include <string>
#include <vector>

// The languages the user reads, most wanted first, as lower-case tags with
// "-" ("da-dk", "en"): the browser's own list in the web page; on the desktop
// the locale (LANGUAGE, else LC_ALL, LC_MESSAGES, LANG), where "C" and
// "POSIX" name none.
class UserLanguages {
public:
    static std::vector<std::string> Preferred();
    // Tests set the list; nullopt gives the system's back.
    static void SetOverride(std::optional<std::vector<std::string>> languages);

    // The index in `offered` (language codes such as "da" or "en-GB") that the
    // user reads best: the first preferred tag that one equals, else whose main
    // language it shares; -1 when none.
    static int BestMatch(const std::vector<std::string>& preferred, const std::vector<std::string>& offered);
    // "en_GB.UTF-8" -> "en-gb"; "" for "C", "POSIX" and the empty text.
    static std::string Normalise(const std::string& tag);
};
