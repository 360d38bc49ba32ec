/*
 * On start, reuses the object's UICamera or adds one if there is none, and overwrites that
 * camera's receiver mask with the reflected value.
 */
#include "ui/UICameraAdder.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UICamera.h"

SKARVO_DEFINE_TYPE(UICameraAdder)

void UICameraAdder::Start() {
    UICamera* camera = gameObject()->GetComponent<UICamera>();
    if (!camera) camera = gameObject()->AddComponent<UICamera>();
    camera->eventReceiverMask = eventReceiverMask;
    Destroy(this);
}

void UICameraAdder::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("eventReceiverMask", eventReceiverMask);
}
