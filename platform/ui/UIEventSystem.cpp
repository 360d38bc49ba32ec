/*
 * Clears the shared pointer state on each world reset, the fall-through object included, so it has
 * to be set again afterwards.
 */
#include "platform/ui/UIEventSystem.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

void UIEventSystem::Reset() {
    _selected = nullptr;
    _hovered = nullptr;
    _fallThrough = nullptr;
    _lastPosition = {};
}

namespace {
const bool g_registered = (World::AddResetHook(&UIEventSystem::Reset), true);
}
