#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Transform;
class UIButton;
class UILabel;
class UISprite;
class UITexture;

// A hidden button that lists clone: the template stays in the scene,
// inactive, as the pattern for its copies.
class ButtonTemplate : public Component {
    SKARVO_TYPE(ButtonTemplate, Component)

public:
    Ref<UIButton> button;
    Ref<UISprite> sprite;
    Ref<UILabel> label;
    Ref<UITexture> texture;
    bool isTemplate = true;

    // An active copy under `parent` at the template's local position and
    // scale, with the template's texts, pictures and click callbacks.
    ButtonTemplate* CreateCopy(Transform* parent);
    // A copy under the template's own parent.
    ButtonTemplate* CreateCopy();

    void Awake() override;
    void Reflect(Reflector& r) override;
};
