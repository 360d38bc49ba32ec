#pragma once
#include "data/text/DVarBinder.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

class UIWidget;

// Sets a widget's colour from a display variable.
class DVarColor : public DVarBinder {
    SKARVO_TYPE(DVarColor, DVarBinder)

public:
    Ref<UIWidget> target;
    Event<> onColorChanged;

    void UpdateColor();
    void Reset();

    void Reflect(Reflector& r) override;

protected:
    void Apply() override;
    bool HasTarget() const override { return static_cast<bool>(target); }
    std::string MissingTargetMessage() const override { return "No color target found on "; }

private:
    std::string currentImageUrl;  // kept with the binder; nothing reads it
};
