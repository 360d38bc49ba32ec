#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/text/DVarBinder.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

class UITexture;
class UIWidget;
class UIImage;

// Shows the picture whose address a display variable holds, fitted into an
// anchor widget. The same address is never fetched twice in a row; a failed
// fetch keeps the old picture (the next table tries again).
class DVarTexture : public DVarBinder {
    SKARVO_TYPE(DVarTexture, DVarBinder)

public:
    // Only Fill and Limit resize; the unsupported modes act like None.
    enum class ScaleMode : int32_t {
        None = 0,
        FitWidth_Unsupported = 1,
        FitHeight_Unsupported = 2,
        Fill = 3,
        Limit = 4,
        OriginalSize_Unsupported = 5,
    };

    ScaleMode scaleMode = ScaleMode::None;
    Ref<UIWidget> anchor;
    Ref<UITexture> uiTexture;
    Event<> onTextureChanged;

    void LoadTexture();
    void SetTexture(std::shared_ptr<UIImage> texture);
    void ScaleToFit(ScaleMode mode = ScaleMode::Fill);
    void Reset();

    const std::string& shownImageUrl() const { return currentImageUrl; }

    void Reflect(Reflector& r) override;

protected:
    void Apply() override;
    bool HasTarget() const override { return static_cast<bool>(uiTexture); }
    std::string MissingTargetMessage() const override { return "No texture widget found on "; }

private:
    std::string currentImageUrl;
};
