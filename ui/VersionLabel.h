#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UILabel;

// Shows the app's version on the label of its own object.
class VersionLabel : public Component {
    SKARVO_TYPE(VersionLabel, Component)

public:
    UILabel* label();
    void Start() override;

private:
    Ref<UILabel> _label;
};
