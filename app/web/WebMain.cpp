// The configurator in a web page: the same app as the desktop window, drawn
// into the page's canvas with WebGL 2, talking to the service that served the
// page (same origin) through the browser's fetch.
#include <emscripten.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/AppShell.h"
#include "app/RoomAutosave.h"
#include "app/RoomDump.h"
#include "app/RoomModel.h"
#include "app/SceneSnapshotKeeper.h"
#include "app/web/AccessibleMirror.h"
#include "app/web/PageTextField.h"
#include "data/scene/ExternalSceneIDLoader.h"
#include "data/scene/ResourceLookup.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HostPage.h"
#include "platform/scene/TypeInfo.h"
#include "platform/scene/World.h"
#include "platform/system/Settings.h"
#include "platform/web/BrowserHostPage.h"
#include "ui/PricelistWindow.h"
#include "ui/StartupState.h"
#include "ui/WindowBase.h"

namespace {
// clang-format off
EM_JS(char*, skarvo_page_origin, (), {
    var origin = window.location.origin;
    var size = lengthBytesUTF8(origin) + 1;
    var out = _malloc(size);
    stringToUTF8(origin, out, size);
    return out;
});

// The page's own address without its query: where a mailed room link leads.
EM_JS(char*, skarvo_page_address, (), {
    var address = window.location.origin + window.location.pathname;
    var size = lengthBytesUTF8(address) + 1;
    var out = _malloc(size);
    stringToUTF8(address, out, size);
    return out;
});

// Hands `size` bytes to the browser as a file download named `name`.
EM_JS(void, skarvo_download, (const uint8_t* data, int size, const char* name, const char* type), {
    var blob = new Blob([HEAPU8.slice(data, data + size)], {type: UTF8ToString(type)});
    var link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
});

EM_JS(void, skarvo_hand_model, (const uint8_t* data, int size), {
    Module["skarvoRoomModel"] = HEAPU8.slice(data, data + size);
});

EM_JS(void, skarvo_frame_shown, (int frame, float scale), {
    Module["skarvoFrames"] = frame;
    Module["skarvoRenderScale"] = scale;
    if (frame == 1 && Module["onFirstFrame"]) Module["onFirstFrame"]();
});
// clang-format on

void UseServiceOfThePage(Settings& settings) {
    char* origin = skarvo_page_origin();
    std::string base = origin;
    free(origin);
    if (!settings.Has("serviceBaseAddress")) settings.Set("serviceBaseAddress", base);
    if (!settings.Has("textAddress")) settings.Set("textAddress", base + "/app/getTexts.aspx");
    char* address = skarvo_page_address();
    if (!settings.Has("roomLinkBase")) settings.Set("roomLinkBase", address);
    free(address);
}

int g_frame = 0;
World* g_world = nullptr;
AppShell* g_shell = nullptr;

// A scene id in the page's attributes (?id=) opens that stored scene once the
// start-up flow has shown the dealer's first series (which starts from an
// empty room) and built the registry its products are looked up in.
void OpenStoredSceneOnce(World& world) {
    static bool opened = false;
    if (opened || ExternalSceneIDLoader::sceneID.empty() || !ResourceLookup::Initialized()) return;
    StartupState::Step step = StartupState::Current();
    if (step != StartupState::Step::Room && step != StartupState::Step::Splash) return;
    opened = true;
    auto* keeper = world.CreateGameObject("Scene Snapshots")->AddComponent<SceneSnapshotKeeper>();
    keeper->sceneID = ExternalSceneIDLoader::sceneID;
}

// While the start-up downloads run, the room is covered and frames are cheap:
// turned as fast as the page allows instead of with the display, each
// download step follows the last at once. Bounded, so a stalled download never
// keeps the page busy.
void PaceFrames() {
    constexpr double kFastMs = 5000;
    static bool fast = false;
    static double loadingSince = -1;
    const bool loading = StartupState::Current() == StartupState::Step::Loading;
    const double now = emscripten_get_now();
    if (!loading)
        loadingSince = -1;
    else if (loadingSince < 0)
        loadingSince = now;
    const bool want = loading && now - loadingSince < kFastMs;
    if (want == fast) return;
    fast = want;
    emscripten_set_main_loop_timing(want ? EM_TIMING_SETTIMEOUT : EM_TIMING_RAF, want ? 0 : 1);
}

void OnFrame(World& world) {
    g_world = &world;
    PaceFrames();
    BrowserHostPage::DeliverPending();
    OpenStoredSceneOnce(world);
    PageTextField::Follow();
    AccessibleMirror::Follow(world);
    ++g_frame;
    // Until the scene closes the page's overlay itself, the first drawn room does.
    if (g_frame == 2 && !TypeInfo::Find("CloseExternalLoadScreen")) HostPage::CallFunction("closeLoadScreen", "");
    skarvo_frame_shown(g_frame - 1, g_shell ? g_shell->drawnScale() : 1);
}
}  // namespace

// The room as JSON text (products, where they show on the canvas, the bill,
// the camera) for scripts and tests driving the page; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skarvo_room_dump() {
    static std::string text;
    text = g_world ? RoomDump::Build(*g_world).dump() : std::string("{}");
    return text.c_str();
}

// The room's furniture as a glTF binary for the page's own viewers, handed
// over as Module.skarvoRoomModel (a Uint8Array); its size, 0 for an empty room.
extern "C" EMSCRIPTEN_KEEPALIVE int skarvo_room_model() {
    std::vector<uint8_t> glb;
    std::string error;
    if (!g_world || !RoomModel::Build(*g_world, RoomModel::Options{}, glb, error)) glb.clear();
    skarvo_hand_model(glb.data(), static_cast<int>(glb.size()));
    return static_cast<int>(glb.size());
}

// Whether the page's "View in your room" fits now: the room shows and no
// window of the app is open over it.
extern "C" EMSCRIPTEN_KEEPALIVE int skarvo_room_in_view() {
    return StartupState::Current() == StartupState::Step::Room && !WindowBase::current() ? 1 : 0;
}

// The page is being left or hidden: the autosave's waiting change is written
// now. 1 when the room has changes that could not be kept (the page then asks
// before it goes).
extern "C" EMSCRIPTEN_KEEPALIVE int skarvo_before_leave() {
    RoomAutosave* autosave = g_world ? g_world->FindObjectOfType<RoomAutosave>() : nullptr;
    return autosave && !autosave->Flush() ? 1 : 0;
}

// The page's field over the canvas one: its whole text after each edit, and the end of editing.
extern "C" EMSCRIPTEN_KEEPALIVE void skarvo_field_typed(const char* text) {
    PageTextField::Typed(text ? text : "");
}

extern "C" EMSCRIPTEN_KEEPALIVE void skarvo_field_ended(int submit) {
    PageTextField::Ended(submit != 0);
}

// A page button of the accessible mirror was pressed; 0 when its button shows no more.
extern "C" EMSCRIPTEN_KEEPALIVE int skarvo_press(const char* path) {
    return g_world && path && AccessibleMirror::Press(*g_world, path) ? 1 : 0;
}

int main() {
    UseServiceOfThePage(Settings::App());
    HostPage::SetBridge(std::make_unique<BrowserHostPage>());
    AppOptions options;
    options.contentRoot = "/content";
    options.adaptMovingResolution = true;
    // The page owns the shell from here on; it is never torn down.
    // The price list's 3D model is a download of the page.
    PricelistWindow::modelWriter() = [](std::string& where, std::string& error) {
        std::vector<uint8_t> glb;
        if (!g_world) error = "no room is open";
        if (!g_world || !RoomModel::Build(*g_world, RoomModel::Options{}, glb, error)) return false;
        where = "skarvo-room.glb";
        skarvo_download(glb.data(), static_cast<int>(glb.size()), where.c_str(), "model/gltf-binary");
        return true;
    };
    g_shell = new AppShell(options, options.contentRoot);
    g_shell->onFrame = &OnFrame;
    return g_shell->Run();
}
