#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/KeyEvent.h"

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class GameEvent;

// One per scene: raises the scene's start event and handles the keyboard
// shortcuts for undo (Ctrl/Command+Z), redo (Ctrl/Command+Shift+Z) and
// erasing the inspected product (Ctrl/Command+Delete, not while a text field
// has the focus), judged from the key events of the frame with
// the modifiers each arrived with; Escape asks the escape handlers, newest
// first, until one takes it.
class Game : public Component {
    SKARVO_TYPE(Game, Component)

public:
    Ref<GameEvent> startEvent;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // The product inspector supplies what Ctrl+Delete erases (it skips
    // products locked to their parent). Without one the shortcut does nothing.
    using EraseHandler = std::function<void()>;
    static void SetEraseHandler(EraseHandler handler) { _eraseHandler = std::move(handler); }
    static bool HasEraseHandler() { return static_cast<bool>(_eraseHandler); }

    // Escape: a handler returns true when it did something (closed a window,
    // cleared the selection), which ends the search. Returns an id for removal.
    using EscapeHandler = std::function<bool()>;
    static int AddEscapeHandler(EscapeHandler handler);
    static void RemoveEscapeHandler(int id);
    static void ClearEscapeHandlers() { _escapeHandlers.clear(); }
    // What Escape does; false when no handler took it.
    static bool Escape();

private:
    void OnKeyPressed(const KeyEvent& e);

    std::string json;  // authored, read by nothing
    static EraseHandler _eraseHandler;
    static std::vector<std::pair<int, EscapeHandler>> _escapeHandlers;
    static int _nextEscapeId;
};

}  // namespace StandardConfigurator
