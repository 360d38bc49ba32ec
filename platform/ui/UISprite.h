#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Ref.h"
#include "platform/ui/UIAtlas.h"
#include "platform/ui/UIWidget.h"

// A widget showing one sprite of an atlas, tinted by its colour. Sliced
// sprites keep their borders at pixel size and stretch the middle. Without
// an atlas or with an unknown sprite name it draws nothing.
class UISprite : public UIWidget {
    SKARVO_TYPE(UISprite, UIWidget)

public:
    enum class Type : int32_t { Simple = 0, Sliced = 1 };

    Ref<UIAtlas> atlas;
    std::string spriteName;
    Type spriteType = Type::Simple;  // not "type": content files use that key for the component type
    bool fillCenter = true;

    void Reflect(Reflector& r) override;

    // The sprite's record in the atlas, or null.
    const UISpriteData* GetAtlasSprite() const;
    // Resizes to the sprite's pixel size.
    void MakePixelPerfect() override;
    void Fill(UIDrawList& list, const UIDrawState& state) override;
};
