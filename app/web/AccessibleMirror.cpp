/*
 * Copies the canvas's visible buttons and spoken texts to the page's window.skarvoMirror and turns
 * a press there into a click in the app. Follow does its work on every tenth call and sends only
 * what differs from the values it last kept. The path from RoomDump::PathOf joins both directions:
 * Follow sends it with each caption, and Press finds the button by it.
 */
#include "app/web/AccessibleMirror.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "app/RoomDump.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/IUIClickHandler.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWidget.h"
#include "ui/GenericPopup.h"
#include "ui/LoadingScreen.h"
#include "ui/PricelistWindow.h"

namespace {
// clang-format off
EM_JS(void, skarvo_mirror_buttons, (const char* json), {
    if (window.skarvoMirror) window.skarvoMirror.buttons(JSON.parse(UTF8ToString(json)));
});
// UTF8ToString copies the text into a JavaScript string, so the pointers need to last only for
// this call.
EM_JS(void, skarvo_mirror_say, (const char* region, const char* text), {
    if (window.skarvoMirror) window.skarvoMirror.say(UTF8ToString(region), UTF8ToString(text));
});
// clang-format on

// Buttons come and go with windows and tweens: a few times a second is soon enough.
constexpr int kEvery = 10;

// A button without a UIWidget on its own object is not shown to the page, and Press refuses it
// too.
bool Shown(UIButton* b) {
    auto* w = b->gameObject()->GetComponent<UIWidget>();
    return w && w->isVisible() && b->isActiveAndEnabled();
}

// The caption a person reads on the button, else its object's name (swatches, tiles).
std::string NameOf(UIButton* b) {
    std::vector<UILabel*> labels;
    b->gameObject()->GetComponentsInChildren(labels);
    for (UILabel* l : labels)
        if (l->isVisible() && !l->text().empty()) return l->text();
    return b->gameObject()->name;
}

std::string Visible(const UILabel* label) {
    return label && label->isVisible() ? label->text() : std::string();
}

// An empty text is remembered but not spoken, so a message that goes away and comes back is spoken
// again, while one that stays is spoken once.
void Say(std::string& last, const char* region, const std::string& now) {
    if (now == last) return;
    last = now;
    if (!now.empty()) skarvo_mirror_say(region, now.c_str());
}
}  // namespace

void AccessibleMirror::Follow(World& world) {
    if (++_frame % kEvery != 0) return;
    nlohmann::json list = nlohmann::json::array();
    // Each entry is a two-element array, path first and caption second.
    for (UIButton* b : world.FindObjectsOfType<UIButton>())
        if (Shown(b)) list.push_back({RoomDump::PathOf(b->gameObject()), NameOf(b)});
    std::string buttons = list.dump();
    // _buttons starts empty while a list without buttons reads "[]", so the first pass reaches the
    // page in either case.
    if (buttons != _buttons) {
        _buttons = std::move(buttons);
        skarvo_mirror_buttons(_buttons.c_str());
    }
    PricelistWindow* prices = PricelistWindow::instance();
    Say(_price, "price", prices ? Visible(prices->totalPriceLabel.get()) : std::string());
    // A visible popup comes before a start-up error; with neither, the empty message resets Say.
    std::string message;
    if (GenericPopup* popup = GenericPopup::instance(); popup && popup->visible())
        message = Visible(popup->title.get()) + ". " + Visible(popup->text.get());
    else if (LoadingScreen* loading = LoadingScreen::instance(); loading && loading->errorShown())
        message = Visible(loading->label.get());
    Say(_message, "message", message);
}

bool AccessibleMirror::Press(World& world, const std::string& path) {
    // Searched afresh, since the page's list can be some frames old and the button hidden or gone
    // by now.
    for (UIButton* b : world.FindObjectsOfType<UIButton>()) {
        if (!Shown(b) || RoomDump::PathOf(b->gameObject()) != path) continue;
        // Calls each active handler on the object, as a button may have several. The cast is
        // needed because the interface itself cannot tell whether its component is enabled.
        for (IUIClickHandler* h : b->gameObject()->GetComponents<IUIClickHandler>())
            if (auto* c = dynamic_cast<Component*>(h); c && c->isActiveAndEnabled()) h->OnClick();
        return true;
    }
    return false;
}
