/*
 * Hands a light's settings to a Reflector, each field under its own fixed string key, after
 * calling the Component base's Reflect first.
 */
#include "platform/render/Light.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(Light)

void Light::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("lightType", lightType);
    r.Field("color", color);
    r.Field("intensity", intensity);
    r.Field("range", range);
    r.Field("spotAngle", spotAngle);
    r.Field("shadows", shadows);
    r.Field("shadowStrength", shadowStrength);
    r.Field("shadowSoftness", shadowSoftness);
}
