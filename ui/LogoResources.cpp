/*
 * Finds a series' logo by key in an authored list and puts it on a sprite.
 */
#include "ui/LogoResources.h"

#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "platform/ui/UISprite.h"

SKARVO_DEFINE_TYPE(LogoResources)

void LogoResources::LogoResource::Reflect(Reflector& r) {
    r.Field("dvarString", dvarString);
    r.Field("sprite", sprite);
}

// Scans in list order, so with duplicate keys the earlier entry wins. Each miss logs its own
// warning.
SpriteReference LogoResources::GetLogo(const std::string& key) const {
    for (const LogoResource& l : logos)
        if (l.dvarString.Key() == key) return l.sprite;
    Log::Warning("Warning: Requested logo key '" + key + "' but none found", this);
    return {};
}

// An unknown key clears the sprite's atlas and name, so the previous logo does not linger.
void LogoResources::SetSprite(UISprite* sprite, const std::string& key, bool snapAspect) const {
    if (!sprite) return;
    SpriteReference logo = GetLogo(key);
    sprite->atlas = logo.atlas;
    sprite->spriteName = logo.spriteName;
    // Comes after the new atlas and name, so the size is taken from the new logo.
    if (snapAspect) sprite->MakePixelPerfect();
}

void LogoResources::Reflect(Reflector& r) {
    Asset::Reflect(r);
    r.Field("logos", logos);
}
