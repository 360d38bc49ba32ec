/*
 * Keeps a list per world of the enabled UI cameras, which OnEnable appends to and OnDisable
 * removes from, so pointer code can combine their masks.
 */
#include "platform/ui/UICamera.h"

#include <algorithm>

#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(UICamera)

namespace {
struct EnabledCameras : WorldExtension {
    // Not owned: OnDisable must take a camera out before it dies, or the list dangles.
    std::vector<UICamera*> cameras;
};

// The current world's list; an empty one while there is none.
std::vector<UICamera*>& Cameras() {
    static std::vector<UICamera*> none;
    World* world = World::CurrentOrNull();
    if (world) return world->Extension<EnabledCameras>().cameras;
    // Drops whatever was added to the shared list during an earlier call without a world.
    none.clear();
    return none;
}
}  // namespace

const std::vector<UICamera*>& UICamera::list() { return Cameras(); }

void UICamera::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("eventReceiverMask", eventReceiverMask);
    r.Field("mouseDragThreshold", mouseDragThreshold);
    r.Field("touchDragThreshold", touchDragThreshold);
}

void UICamera::OnEnable() { Cameras().push_back(this); }

void UICamera::OnDisable() {
    auto& c = Cameras();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
