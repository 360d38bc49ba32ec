#pragma once
#include <vector>

#include "platform/math/Rect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UIWidget;

// "Show furniture": the room camera frames every product in the part of the
// view the panels leave free.
class FurnitureView : public Component {
    SKARVO_TYPE(FurnitureView, Component)

public:
    // Panels and bars over the room; those that show are kept out of the frame.
    std::vector<Ref<UIWidget>> keepClearOf;
    // Pixels between the furniture and the free part's edges.
    float margin = 16;

    void Reflect(Reflector& r) override;

    void ShowFurniture();
    // The room's part left free by the shown panels, in pixels from the bottom-left.
    Rect FreeView() const;
};
