/*
 * Collects log messages into a bounded list and shows them newest first in a scrollable label. The
 * log listener only stores text and sets a dirty flag; LateUpdate turns the list into label text
 * while the console is open. Closing sets the panel's alpha to zero and leaves the listener in
 * place, so messages still arrive while it is hidden.
 */
#include "ui/Console.h"

#include "core/Game.h"
#include "platform/input/Input.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"

SKARVO_DEFINE_TYPE(Console)

void Console::Awake() {
    // If Awake runs again, the old listener goes first; two would store each message twice.
    if (_listener) Log::RemoveListener(_listener);
    Ref<Console> self(this);
    _listener = Log::AddListener([self](Log::Level, const std::string& message, const Object*) {
        if (Console* c = self.get()) c->Add(message);
    });
    // Applies the initial state although it does not change: the alpha, and the escape handler if
    // the console starts open.
    SetOpen(_open);
}

void Console::OnDestroy() {
    if (_listener) Log::RemoveListener(_listener);
    _listener = 0;
    StandardConfigurator::Game::RemoveEscapeHandler(_escapeHandler);
    _escapeHandler = 0;
}

void Console::Add(const std::string& message) {
    // Makes room for one entry, so the list holds at most kMaxEntries after the push.
    while (msgs.size() > kMaxEntries - 1)
        msgs.erase(msgs.begin());
    msgs.push_back(message.size() > kMaxEntryLength ? message.substr(0, kMaxEntryLength) : message);
    _dirty = true;
}

// Rewrites angle-bracket colour tags as square-bracket ones and keeps the value between; an
// opening tag that lacks its closing bracket is copied character by character.
std::string Console::LabelMarkup(const std::string& message) {
    std::string out;
    out.reserve(message.size());
    for (size_t i = 0; i < message.size();) {
        if (message.compare(i, 7, "<color=") == 0) {
            size_t end = message.find('>', i + 7);
            if (end != std::string::npos) {
                out += "[color=" + message.substr(i + 7, end - i - 7) + "]";
                i = end + 1;
                continue;
            }
        }
        if (message.compare(i, 8, "</color>") == 0) {
            out += "[/color]";
            i += 8;
            continue;
        }
        out += message[i++];
    }
    return out;
}

std::string Console::Text() const {
    std::string text;
    for (auto it = msgs.rbegin(); it != msgs.rend(); ++it) {
        if (!text.empty()) text += '\n';
        text += LabelMarkup(*it);
    }
    return text;
}

void Console::SetOpen(bool open) {
    using StandardConfigurator::Game;
    // The handler is registered only while the console is open; its own SetOpen(false) removes it
    // while it is still running.
    if (open && !_escapeHandler) {
        Ref<Console> self(this);
        _escapeHandler = Game::AddEscapeHandler([self] {
            Console* c = self.get();
            if (!c || !c->isOpen()) return false;
            c->SetOpen(false);
            return true;
        });
    } else if (!open && _escapeHandler) {
        Game::RemoveEscapeHandler(_escapeHandler);
        _escapeHandler = 0;
    }
    // Compared before _open is overwritten, so a real opening jumps to the newest entry and a
    // repeated SetOpen(true) does not.
    if (open && !_open) _toTop = true;
    _open = open;
    if (UIPanel* p = panel.get()) p->alpha = open ? 1.0f : 0.0f;
    _dirty = true;
}

void Console::Update() {
    if (toggleKey != KeyCode::None && Input::GetKeyDown(toggleKey)) Toggle();
}

void Console::LateUpdate() {
    // Text is laid out only while shown and only after something changed.
    if (!_open) return;
    UILabel* l = label.get();
    UIScrollView* view = scrollView.get();
    UIPanel* area = view ? view->panel() : nullptr;
    if (l && area && l->width() != static_cast<int>(area->clipRect.width)) _dirty = true;
    if (_dirty) Layout();
}

void Console::Layout() {
    _dirty = false;
    UILabel* l = label.get();
    if (!l) return;
    UIScrollView* view = scrollView.get();
    UIPanel* area = view ? view->panel() : nullptr;
    if (!area) {
        l->SetText(Text());
        return;
    }
    // The list keeps the reader's place unless it shows the newest entries.
    const bool atTop = _toTop || view->dragAmount().y <= 0;
    _toTop = false;
    const Rect visible = area->localClipRect();
    // Truncated as in LateUpdate's comparison: 300.7 gives 300 in both places, so a fractional
    // clip width does not force a layout every frame.
    l->SetWidth(static_cast<int>(area->clipRect.width));
    l->SetText(Text());
    Vector3 at = l->transform()->localPosition();
    l->transform()->SetLocalPosition({visible.xMin(), atTop ? visible.yMax() : at.y, at.z});
    if (atTop)
        view->ResetPosition();
    else
        view->RestrictWithinBounds(true);
}

void Console::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("msgs", msgs);
    r.Field("toggleKey", toggleKey);
    r.Field("panel", panel);
    r.Field("label", label);
    r.Field("scrollView", scrollView);
    r.Method("Toggle", &Console::Toggle);
}
