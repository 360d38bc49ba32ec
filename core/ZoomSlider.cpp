#include "core/ZoomSlider.h"

#include "core/ZarnCamera.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UISlider.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(ZoomSlider)

void ZoomSlider::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("slider", slider);
    r.Method("OnValueChange", &ZoomSlider::OnValueChange);
}

void ZoomSlider::OnValueChange(float value) {
    ZarnCamera* cam = ZarnCamera::instance;
    if (!cam) return;
    cam->pyz.z = Mathf::LerpUnclamped(cam->zoomClamp.x, cam->zoomClamp.y, value);
}

void ZoomSlider::LateUpdate() {
    ZarnCamera* cam = ZarnCamera::instance;
    UISlider* s = slider.get();
    if (!cam || !s) return;
    // InverseLerp is 0 for an empty range instead of dividing by zero.
    float shown = Mathf::InverseLerp(cam->zoomClamp.x, cam->zoomClamp.y, cam->pyz.z);
    // Showing the zoom must not feed back into OnValueChange.
    s->Set(shown, false);
}

}  // namespace StandardConfigurator
