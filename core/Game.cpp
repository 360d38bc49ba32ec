#include "core/Game.h"

#include "core/GameEvent.h"
#include "core/RuntimeUndo.h"
#include "platform/input/Input.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(Game)

Game::EraseHandler Game::_eraseHandler;

namespace {
const bool g_reset = (World::AddResetHook([] { Game::SetEraseHandler(nullptr); }), true);

bool ControlHeld() {
    return Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl) ||
           Input::GetKey(KeyCode::LeftCommand) || Input::GetKey(KeyCode::RightCommand);
}

bool ShiftHeld() { return Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift); }
}  // namespace

void Game::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("startEvent", startEvent);
    r.Field("json", json);
}

void Game::Start() {
    if (GameEvent* e = startEvent.get()) e->Raise();
}

void Game::Update() {
    if (!ControlHeld()) return;
    if (ShiftHeld()) {
        if (Input::GetKeyDown(KeyCode::Z)) RuntimeUndo::Redo();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Z)) RuntimeUndo::Undo();
    if (Input::GetKeyDown(KeyCode::Delete) && _eraseHandler) {
        EraseHandler handler = _eraseHandler;  // it may replace itself while erasing
        handler();
    }
}

}  // namespace StandardConfigurator
