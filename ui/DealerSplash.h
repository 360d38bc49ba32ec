#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UILabel;
class UIPanel;
class UITexture;

// The dealer's welcome overlay, shown only for a dealer that enables it.
class DealerSplash : public Component {
    SKARVO_TYPE(DealerSplash, Component)

public:
    static DealerSplash* instance();

    Ref<UIPanel> panel;
    Ref<UITexture> logo;
    Ref<UITexture> texture;
    Ref<UILabel> header;
    Ref<UILabel> description;
    Ref<UILabel> buttonText;

    void Open();
    void Close();
    void OnButton();
    bool visible() const;

    void Awake() override;
    void Reflect(Reflector& r) override;
};
