/*
 * Picks one flag at compile time and switches the component's object on or off by it in Awake; a
 * build for neither mobile platform reads `webgl`.
 */
#include "ui/PlatformEnabled.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(PlatformEnabled)

bool PlatformEnabled::EnabledHere() const {
#if defined(__ANDROID__)
    return android;
#elif defined(SKARVO_IOS)
    return ios;
#else
    return webgl;
#endif
}

void PlatformEnabled::Awake() {
    gameObject()->SetActive(EnabledHere());
}

void PlatformEnabled::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("webgl", webgl);
    r.Field("android", android);
    r.Field("ios", ios);
}
