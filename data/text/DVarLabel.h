#pragma once
#include "data/text/DVarBinder.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

class UILabel;

// Shows a display text on a label; a key missing from the table keeps the
// label's current text.
class DVarLabel : public DVarBinder {
    SKARVO_TYPE(DVarLabel, DVarBinder)

public:
    Ref<UILabel> label;
    Event<> onTextChanged;

    void LoadText();
    // Authoring: takes the label on the same object.
    void Reset();

    void Reflect(Reflector& r) override;

protected:
    void Apply() override;
    bool HasTarget() const override { return static_cast<bool>(label); }
    std::string MissingTargetMessage() const override { return "No text label found on "; }
};
