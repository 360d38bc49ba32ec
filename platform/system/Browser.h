#pragma once
#include <functional>
#include <string>

// Opens an address in the system's web browser: xdg-open on the desktop; the
// web shell installs its own opener. Only http, https and mailto addresses
// are handed on, so a text from outside cannot start a local program or file.
class Browser {
public:
    using Opener = std::function<bool(const std::string& url)>;

    // False when the address is refused or the browser could not be started.
    static bool Open(const std::string& url);
    static bool IsAllowed(const std::string& url);
    // Replaces the opener (web shell, tests); an empty one restores xdg-open.
    static void SetOpener(Opener opener);
};
