#pragma once
#include <string>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Camera;
class GameObject;
class UILabel;
class UIPanel;
class UITexture;

namespace StandardConfigurator {
class SurfaceCollider;
}

// While a product is dragged along a wall or the floor: the free distance on
// each side of it, to the nearest product in its row or to the surface's
// end, as a dimension line with a label in whole centimetres, every frame.
class DragDimensions : public Component {
    SKARVO_TYPE(DragDimensions, Component)

public:
    struct Gap {
        bool shown = false;
        float metres = 0;
        std::string text;
        // The gap's ends in the room, on the footprint's lower edge.
        Vector3 from, to;
    };

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    const Gap& left() const { return _gapLeft; }
    const Gap& right() const { return _gapRight; }

    static DragDimensions* instance();
    // The gaps either side of `collider` along its surface's x axis; false when it stands on none.
    static bool Measure(StandardConfigurator::SurfaceCollider& collider, Gap& left, Gap& right);
    // A length as the room's dimensions print it: whole centimetres ("35 cm").
    static std::string Text(float metres);

private:
    struct Face {
        Ref<UITexture> line;
        Ref<UITexture> plate;
        Ref<UILabel> label;
    };
    Face MakeFace(GameObject* root, const char* name);
    static void Place(Face& face, Gap& gap, Camera* camera);

    Ref<UIPanel> _panel;
    Face _left;
    Face _right;
    Gap _gapLeft;
    Gap _gapRight;
};
