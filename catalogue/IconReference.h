#pragma once
#include <string>

#include "platform/scene/Ref.h"
#include "platform/ui/UIAtlas.h"

class Reflector;

// An icon: a sprite by its name in an atlas of the widget kit.
struct IconReference {
    std::string spriteName;
    Ref<UIAtlas> atlas;

    void Reflect(Reflector& r);
};
