#pragma once
#include <string>
#include <vector>

#include "catalogue/DVarString.h"
#include "catalogue/SpriteReference.h"
#include "platform/scene/Asset.h"

class UISprite;

// The logo of each series, by series key.
class LogoResources : public Asset {
    SKARVO_TYPE(LogoResources, Asset)

public:
    struct LogoResource {
        // Only the key is used: the series key.
        DVarString dvarString;
        SpriteReference sprite;
        void Reflect(Reflector& r);
    };

    std::vector<LogoResource> logos;

    // The sprite of the first entry with that key (exact); the empty reference, with a warning, otherwise.
    SpriteReference GetLogo(const std::string& key) const;
    // Puts the logo on `sprite`; with `snapAspect` the widget takes the sprite's pixel size.
    void SetSprite(UISprite* sprite, const std::string& key, bool snapAspect) const;

    void Reflect(Reflector& r) override;
};
