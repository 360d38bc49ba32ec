#include "core/Game.h"

#include "core/GameEvent.h"
#include "core/RuntimeUndo.h"
#include "platform/input/Input.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UIInput.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(Game)

Game::EraseHandler Game::_eraseHandler;
std::vector<std::pair<int, Game::EscapeHandler>> Game::_escapeHandlers;
int Game::_nextEscapeId = 0;

namespace {
const bool g_reset = (World::AddResetHook([] {
                          Game::SetEraseHandler(nullptr);
                          Game::ClearEscapeHandlers();
                      }),
                      true);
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
    // Each press is judged with the modifiers it came with, in order, so
    // several shortcuts typed between two slow frames all count.
    for (const KeyEvent& e : Input::keyEvents())
        if (e.down) OnKeyPressed(e);
}

void Game::OnKeyPressed(const KeyEvent& e) {
    if (e.key == KeyCode::Escape && !e.control()) {
        Escape();
        return;
    }
    // Delete alone does nothing; Ctrl+Delete belongs to a text field while one has the focus.
    if (e.control() && e.key == KeyCode::Delete && !e.shift() && _eraseHandler && !UIInput::selection()) {
        EraseHandler handler = _eraseHandler;  // it may replace itself while erasing
        handler();
        return;
    }
    if (e.control() && e.key == KeyCode::Z) {
        if (e.shift())
            RuntimeUndo::Redo();
        else
            RuntimeUndo::Undo();
    }
}

int Game::AddEscapeHandler(EscapeHandler handler) {
    _escapeHandlers.push_back({++_nextEscapeId, std::move(handler)});
    return _nextEscapeId;
}

void Game::RemoveEscapeHandler(int id) {
    for (auto it = _escapeHandlers.begin(); it != _escapeHandlers.end(); ++it)
        if (it->first == id) {
            _escapeHandlers.erase(it);
            return;
        }
}

bool Game::Escape() {
    // Newest first: an open window closes before the selection is cleared.
    std::vector<std::pair<int, EscapeHandler>> handlers = _escapeHandlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if (it->second && it->second()) return true;
    return false;
}

}  // namespace StandardConfigurator
