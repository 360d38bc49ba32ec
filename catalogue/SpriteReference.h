#pragma once
#include <string>

#include "platform/scene/Ref.h"
#include "platform/ui/UIAtlas.h"

class Reflector;

// Names a sprite: its name in an atlas of the widget kit (an icon, a logo).
struct SpriteReference {
    std::string spriteName;
    Ref<UIAtlas> atlas;

    void Reflect(Reflector& r);
};
