#include "platform/ui/UICamera.h"

#include <algorithm>

#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(UICamera)

namespace {
std::vector<UICamera*>& Cameras() {
    static std::vector<UICamera*> cameras;
    return cameras;
}
}  // namespace

const std::vector<UICamera*>& UICamera::list() { return Cameras(); }

void UICamera::OnEnable() { Cameras().push_back(this); }

void UICamera::OnDisable() {
    auto& c = Cameras();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
