#pragma once
#include "platform/scene/Component.h"

class GameObject;

// Marks the root object of a widget hierarchy.
class UIRoot : public Component {
    SKARVO_TYPE(UIRoot, Component)

public:
    UIRoot();

    // Whether `obj` or one of its parents carries a UIRoot.
    static bool IsUnderUIRoot(const GameObject* obj);
};
