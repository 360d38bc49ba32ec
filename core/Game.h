#pragma once
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class GameEvent;

// One per scene: raises the scene's start event and handles the keyboard
// shortcuts for undo (Ctrl/Command+Z), redo (Ctrl/Command+Shift+Z) and
// erasing the inspected product (Ctrl/Command+Delete).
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

private:
    std::string json;  // authored, read by nothing
    static EraseHandler _eraseHandler;
};

}  // namespace StandardConfigurator
