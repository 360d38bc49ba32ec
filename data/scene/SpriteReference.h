#pragma once
#include <string>

#include "platform/scene/Reflector.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UIAtlas.h"

// Names a sprite: its name in an atlas of the widget kit.
struct SpriteReference {
    std::string spriteName;
    Ref<UIAtlas> atlas;

    void Reflect(Reflector& r) {
        r.Field("spriteName", spriteName);
        r.Field("atlas", atlas);
    }
};
