/*
 * Switches the active flag of the direct children of its own object: all off, all off but one, or
 * each one flipped. Deeper descendants keep their own flags.
 */
#include "ui/DisableAllChildren.h"

#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"

SKARVO_DEFINE_TYPE(DisableAllChildren)

namespace {
// A copy, since switching a child can run code that changes the child list.
std::vector<GameObject*> Children(GameObject* go) {
    std::vector<GameObject*> out;
    for (Transform* c : go->transform()->children())
        out.push_back(c->gameObject());
    return out;
}
}  // namespace

void DisableAllChildren::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Method("Execute", &DisableAllChildren::Execute);
    r.Method("ToggleAll", &DisableAllChildren::ToggleAll);
}

void DisableAllChildren::Execute() {
    for (GameObject* c : Children(gameObject()))
        c->SetActive(false);
}

void DisableAllChildren::DisableAllBut(GameObject* exception) {
    Execute();
    // Switched on after the sweep, because Execute has just turned it off if it is a child.
    if (exception) exception->SetActive(true);
}

void DisableAllChildren::ToggleAll() {
    // Flips each child's own flag, so a mixed set swaps: on, off, on becomes off, on, off.
    for (GameObject* c : Children(gameObject()))
        c->SetActive(!c->activeSelf());
}
