#include "platform/system/Browser.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <vector>

#include "platform/system/Log.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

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

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(int, skarvo_open_window, (const char* url), {
    var opened = window.open(UTF8ToString(url), "_blank");
    if (opened) opened.opener = null;
    return opened ? 1 : 0;
});
// clang-format on

// The web build opens a new browser tab.
bool XdgOpen(const std::string& url) {
    return skarvo_open_window(url.c_str()) != 0;
}
#else
// xdg-open may wait for the browser, so nothing waits for it here: children
// that have ended are collected on the next call.
std::vector<pid_t>& Running() {
    static std::vector<pid_t> running;
    return running;
}

void Reap() {
    auto& running = Running();
    for (size_t i = 0; i < running.size();)
        if (waitpid(running[i], nullptr, WNOHANG) != 0)
            running.erase(running.begin() + static_cast<long>(i));
        else
            ++i;
}

// posix_spawnp passes the address as one argument, no shell.
bool XdgOpen(const std::string& url) {
    Reap();
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("Could not start xdg-open for " + url);
        return false;
    }
    Running().push_back(pid);
    return true;
}
#endif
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
