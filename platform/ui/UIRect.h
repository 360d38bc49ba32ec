#pragma once
#include <cstdint>

#include "platform/math/Rect.h"
#include "platform/scene/Component.h"
#include "platform/ui/UIAnchor.h"

// Common base of widgets and panels: a rectangle in screen pixels that can be
// anchored to other rectangles, and an alpha that multiplies down the tree
// (a widget or panel is as transparent as its own alpha times the alpha of
// every widget and panel on the objects above it; a widget also takes the
// alpha of a panel on its own object).
class UIRect : public Component {
    SKARVO_TYPE(UIRect, Component)

public:
    enum class AnchorUpdate : int32_t { OnEnable = 0, OnUpdate = 1, OnStart = 2 };

    UIAnchor leftAnchor, rightAnchor, bottomAnchor, topAnchor;
    AnchorUpdate updateAnchors = AnchorUpdate::OnUpdate;

    void Reflect(Reflector& r) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
    float finalAlpha() const;
    // The nearest widget or panel on a parent object (not this object).
    UIRect* parentRect() const;

    // The rectangle in screen pixels (axis-aligned bounds for rotated objects).
    virtual Rect worldRect() const = 0;

    bool isAnchored() const;
    // Moves the anchored sides to their targets now.
    void UpdateAnchors();
    // Ties all four sides to `target`, keeping the current rectangle; null
    // detaches all four.
    void SetAnchor(Transform* target);

    // What an anchor target offers: a widget's rectangle, a clipping panel's
    // clip rectangle, the screen for other panels, else the object's position.
    static Rect AnchorRectOf(const Transform* target);

protected:
    // Puts the rectangle at `rect` (screen pixels).
    virtual void ApplyWorldRect(const Rect& rect) = 0;
};
