#pragma once
#include <unordered_map>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "ui/FormFactor.h"

// Scales the interface below it with the screen: everything is authored for
// a 96 dpi screen, and is multiplied by the screen's dpi / 96, but never
// beyond what lets the form factor's reference size (800x600 at 96 dpi on
// the desktop) fit the window. On phones and tablets widgets take their
// FormFactorLayout placement. Sizes, positions, font sizes, anchor offsets,
// grid cells and clip areas are scaled from their authored values, so
// repeated changes do not drift.
class InterfaceScaler : public Component {
    SKARVO_TYPE(InterfaceScaler, Component)

public:
    float referenceWidth = 800;
    float referenceHeight = 600;
    float minScale = 0.5f;
    float maxScale = 4;
    // The smallest screens each layout is made for, in authored pixels.
    Vector2 tabletReference{720, 540};
    Vector2 phonePortraitReference{360, 560};
    Vector2 phoneLandscapeReference{640, 320};

    // The factor for a screen of that size and density laid out for `form`.
    float ScaleFor(int width, int height, float dpi, FormFactor::Kind form = FormFactor::Kind::Desktop) const;
    float scale() const { return _applied; }
    FormFactor::Kind form() const { return _form; }
    // Applies the factor of the current screen now (when it changed).
    void Refresh();

    void Start() override;
    void Update() override;
    void Reflect(Reflector& r) override;

private:
    struct Base {
        Vector3 position;
        int width = 0, height = 0;
        int fontSize = 0, maxWidth = 0;
        int anchors[4] = {0, 0, 0, 0};
        float relative[4] = {0, 0, 0, 0};
        float cellWidth = 0, cellHeight = 0;
        int columns = 0;
        int overflow = 0;
        Rect clip;
    };
    void Apply(Transform* t, float scale, bool isRoot);
    // The authored values with the placement for the current form factor.
    Base Placed(GameObject* go, const Base& authored) const;

    std::unordered_map<int, Base> _base;
    float _applied = 1;
    FormFactor::Kind _form = FormFactor::Kind::Desktop;
};
