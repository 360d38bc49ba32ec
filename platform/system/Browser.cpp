#include "platform/system/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "platform/system/Log.h"

extern char** environ;

namespace {
Browser::Opener& CustomOpener() {
    static Browser::Opener opener;
    return opener;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The child is left to xdg-open; the browser outlives it, so nothing waits
// for the browser itself. posix_spawn passes the address as one argument, no shell.
bool XdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Warning("Could not start xdg-open for " + url);
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

bool Browser::IsAllowed(const std::string& url) {
    if (url.find_first_of(" \t\r\n") != std::string::npos) return false;
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "mailto:");
}

bool Browser::Open(const std::string& url) {
    if (!IsAllowed(url)) {
        Log::Warning("Refusing to open address " + url);
        return false;
    }
    if (CustomOpener()) return CustomOpener()(url);
    return XdgOpen(url);
}

void Browser::SetOpener(Opener opener) {
    CustomOpener() = std::move(opener);
}
