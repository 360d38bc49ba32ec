#pragma once
#include <string>

#include "platform/scene/Asset.h"
#include "platform/scene/Ref.h"

class Reflector;

// A sprite by its name in an atlas of the widget kit; used for icons and logos.
struct SpriteReference {
    std::string spriteName;
    Ref<Asset> atlas;

    void Reflect(Reflector& r);
};
