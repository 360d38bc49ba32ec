/*
 * Switches off the room's cameras while an opaque widget fills the screen, and on again
 * afterwards. All covers share one static state: the first LateUpdate in a frame decides for every
 * cover, and the others return early.
 */
#include "ui/RoomCover.h"

#include <vector>

#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/World.h"
#include "platform/system/Time.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"

SKARVO_DEFINE_TYPE(RoomCover)

namespace {
struct CoverState {
    int frame = -1;
    bool hidden = false;
    std::vector<Ref<Camera>> switchedOff;
};
CoverState& State() {
    static CoverState state;
    return state;
}
const bool g_resetHook = (World::AddResetHook([] {
                              State() = CoverState{};
                          }),
                          true);

void Restore() {
    // Cameras destroyed in the meantime come back as null and are skipped.
    for (auto& c : State().switchedOff)
        if (Camera* cam = c.get()) cam->SetEnabled(true);
    State().switchedOff.clear();
    State().hidden = false;
}
}  // namespace

bool RoomCover::RoomHidden() {
    return State().hidden;
}

bool RoomCover::Covers() const {
    UIWidget* w = gameObject()->GetComponent<UIWidget>();
    if (!w || !w->isVisible() || w->finalAlpha() < 0.99f) return false;
    Rect r = w->worldRect();
    // Half a pixel of slack per edge: on a 1920 wide screen, 0.3 to 1919.6 still covers.
    return r.xMin() <= 0.5f && r.yMin() <= 0.5f && r.xMax() >= Screen::width() - 0.5f &&
           r.yMax() >= Screen::height() - 0.5f;
}

void RoomCover::LateUpdate() {
    CoverState& s = State();
    if (s.frame == Time::frameCount()) return;  // one decision per frame for all covers
    s.frame = Time::frameCount();
    bool hidden = false;
    for (RoomCover* c : gameObject()->world()->FindObjectsOfType<RoomCover>())
        if (c->Covers()) hidden = true;
    if (!hidden) {
        Restore();
        return;
    }
    s.hidden = true;
    // Interface cameras and those drawing into a texture stay on.
    for (Camera* cam : gameObject()->world()->FindObjectsOfType<Camera>())
        if (!cam->gameObject()->GetComponent<UICamera>() && !cam->targetTexture) {
            cam->SetEnabled(false);
            s.switchedOff.push_back(cam);
        }
}

void RoomCover::OnDestroy() {
    // If this was the last cover, no later LateUpdate would bring the cameras back.
    for (RoomCover* c : gameObject()->world()->FindObjectsOfType<RoomCover>())
        if (c != this && c->Covers()) return;
    Restore();
}
