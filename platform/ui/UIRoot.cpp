/*
 * Searches upward from an object for a UIRoot; null gives false.
 */
#include "platform/ui/UIRoot.h"

#include "platform/scene/GameObject.h"

SKARVO_DEFINE_TYPE(UIRoot)

bool UIRoot::IsUnderUIRoot(const GameObject* obj) { return obj && obj->GetComponentInParent<UIRoot>() != nullptr; }
