/*
 * Collects log messages through a log listener into a bounded list and writes them to a label
 * while the console is open. Messages reach Add at any time and only mark the text as changed;
 * LateUpdate then rebuilds the label at most once a frame, after Update has handled the toggle
 * key. Opening and closing both go through SetOpen, which pairs the escape handler with the open
 * state.
 */
#include "ui/Console.h"

#include "core/Game.h"
#include "platform/input/Input.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"

SKARVO_DEFINE_TYPE(Console)

void Console::Awake() {
    // Awake can run again on the same object; without this, each message would be added twice.
    if (_listener) Log::RemoveListener(_listener);
    Ref<Console> self(this);
    _listener = Log::AddListener([self](Log::Level, const std::string& message, const Object*) {
        if (Console* c = self.get()) c->Add(message);
    });
    // Brings the panel in line with the initial state, which is closed by default.
    SetOpen(_open);
}

void Console::OnDestroy() {
    if (_listener) Log::RemoveListener(_listener);
    _listener = 0;
    StandardConfigurator::Game::RemoveEscapeHandler(_escapeHandler);
    _escapeHandler = 0;
}

void Console::Add(const std::string& message) {
    // Makes room before the append: at 101 entries one goes, leaving 100, and the new one makes
    // 101 again.
    while (msgs.size() > kMaxEntries - 1)
        msgs.erase(msgs.begin());
    msgs.push_back(message.size() > kMaxEntryLength ? message.substr(0, kMaxEntryLength) : message);
    _dirty = true;
}

std::string Console::Text() const {
    std::string text;
    int lines = 0;
    for (auto it = msgs.rbegin(); it != msgs.rend() && lines < visibleLines; ++it, ++lines) {
        if (!text.empty()) text += '\n';
        text += *it;
    }
    return text;
}

void Console::SetOpen(bool open) {
    using StandardConfigurator::Game;
    // The stored id guards against stacking a second handler when SetOpen(true) is called twice.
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
    _open = open;
    if (UIPanel* p = panel.get()) p->alpha = open ? 1.0f : 0.0f;
    // Messages that came in while closed have not reached the label, so opening must force a
    // rebuild.
    _dirty = true;
}

void Console::Update() {
    if (toggleKey != KeyCode::None && Input::GetKeyDown(toggleKey)) Toggle();
}

void Console::LateUpdate() {
    // Text is laid out only while shown and only after something changed.
    if (!_open || !_dirty) return;
    _dirty = false;
    if (UILabel* l = label.get()) l->SetText(Text());
}

void Console::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("msgs", msgs);
    r.Field("toggleKey", toggleKey);
    r.Field("panel", panel);
    r.Field("label", label);
    r.Field("visibleLines", visibleLines);
    r.Method("Toggle", &Console::Toggle);
}
