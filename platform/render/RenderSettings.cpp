/*
 * Registers the lighting component's type and hands its settings to the reflector by name, base
 * component fields first, so authored content can set them.
 */
#include "platform/render/RenderSettings.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(RenderSettings)

void RenderSettings::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("ambientSkyColor", ambientSkyColor);
    r.Field("ambientEquatorColor", ambientEquatorColor);
    r.Field("ambientGroundColor", ambientGroundColor);
    r.Field("ambientIntensity", ambientIntensity);
    r.Field("reflectionIntensity", reflectionIntensity);
    r.Field("exposure", exposure);
    r.Field("ambientOcclusion", ambientOcclusion);
}
