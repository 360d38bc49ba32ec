// The configurator in a web page: the same app as the desktop window, drawn
// into the page's canvas with WebGL 2, talking to the service that served the
// page (same origin) through the browser's fetch.
#include <emscripten.h>

#include <memory>

#include "app/AppOptions.h"
#include "app/AppShell.h"
#include "platform/scene/TypeInfo.h"
#include "platform/system/HostPage.h"
#include "platform/system/Settings.h"
#include "platform/web/BrowserHostPage.h"

namespace {
// clang-format off
EM_JS(char*, skarvo_page_origin, (), {
    var origin = window.location.origin;
    var size = lengthBytesUTF8(origin) + 1;
    var out = _malloc(size);
    stringToUTF8(origin, out, size);
    return out;
});

EM_JS(void, skarvo_frame_shown, (int frame), {
    Module["skarvoFrames"] = frame;
    if (frame == 1 && Module["onFirstFrame"]) Module["onFirstFrame"]();
});
// clang-format on

void UseServiceOfThePage(Settings& settings) {
    char* origin = skarvo_page_origin();
    std::string base = origin;
    free(origin);
    if (!settings.Has("serviceBaseAddress")) settings.Set("serviceBaseAddress", base);
    if (!settings.Has("textAddress")) settings.Set("textAddress", base + "/app/getTexts.aspx");
}

int g_frame = 0;

void OnFrame(World&) {
    BrowserHostPage::DeliverPending();
    ++g_frame;
    // Until the scene closes the page's overlay itself, the first drawn room does.
    if (g_frame == 2 && !TypeInfo::Find("CloseExternalLoadScreen")) HostPage::CallFunction("closeLoadScreen", "");
    skarvo_frame_shown(g_frame - 1);
}
}  // namespace

int main() {
    UseServiceOfThePage(Settings::App());
    HostPage::SetBridge(std::make_unique<BrowserHostPage>());
    AppOptions options;
    options.contentRoot = "/content";
    // The page owns the shell from here on; it is never torn down.
    auto* shell = new AppShell(options, options.contentRoot);
    shell->onFrame = &OnFrame;
    return shell->Run();
}
