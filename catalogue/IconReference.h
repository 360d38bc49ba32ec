#pragma once
#include <string>

#include "platform/scene/Ref.h"
#include "platform/ui/UIAtlas.h"

class Reflector;

// A sprite by its name in an atlas of the widget kit; used for icons and logos.
struct SpriteReference {
    std::string spriteName;
    Ref<UIAtlas> atlas;

    void Reflect(Reflector& r);
};
