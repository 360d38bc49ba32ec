/*
 * Stores the pointer state as an extension of the current world, so every getter and setter first
 * looks up that world's copy and a change of world switches to another state.
 */
#include "platform/ui/UIEventSystem.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/World.h"

namespace {
struct EventState : WorldExtension {
    // Refs rather than raw pointers, as the objects can be destroyed while they are recorded here.
    Ref<GameObject> selected, hovered, fallThrough;
    Vector2 lastPosition;
};

EventState* State() {
    // Null without a world, which each caller tests before use.
    World* world = World::CurrentOrNull();
    return world ? &world->Extension<EventState>() : nullptr;
}
}  // namespace

GameObject* UIEventSystem::selectedObject() {
    EventState* s = State();
    return s ? s->selected.get() : nullptr;
}

GameObject* UIEventSystem::hoveredObject() {
    EventState* s = State();
    return s ? s->hovered.get() : nullptr;
}

GameObject* UIEventSystem::fallThrough() {
    EventState* s = State();
    return s ? s->fallThrough.get() : nullptr;
}

Vector2 UIEventSystem::lastEventPosition() {
    EventState* s = State();
    return s ? s->lastPosition : Vector2{};
}

void UIEventSystem::SetFallThrough(GameObject* obj) {
    if (EventState* s = State()) s->fallThrough = obj;
}

void UIEventSystem::SetSelected(GameObject* obj) {
    if (EventState* s = State()) s->selected = obj;
}

void UIEventSystem::SetHovered(GameObject* obj) {
    if (EventState* s = State()) s->hovered = obj;
}

void UIEventSystem::SetLastEventPosition(Vector2 p) {
    if (EventState* s = State()) s->lastPosition = p;
}

void UIEventSystem::Reset() {
    // Clears the fall-through object too, so it must be set again afterwards.
    if (EventState* s = State()) *s = EventState{};
}
