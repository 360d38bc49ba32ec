/*
 * Activates one of two layout objects at start and deactivates the other, by a platform choice
 * fixed when the program is built.
 */
#include "ui/DeviceToggle.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(DeviceToggle)

bool DeviceToggle::IsMobile() {
#if defined(__ANDROID__) || defined(SKARVO_IOS)
    return true;
#else
    return false;
#endif
}

void DeviceToggle::Start() {
    bool mobileLayout = IsMobile();
    // Either reference may be unset; the other layout is still switched.
    if (GameObject* w = web.get()) w->SetActive(!mobileLayout);
    if (GameObject* m = mobile.get()) m->SetActive(mobileLayout);
}

void DeviceToggle::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("web", web);
    r.Field("mobile", mobile);
}
