#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/ui/UIRect.h"

class UIDrawList;
struct UIDrawState;
class UIPanel;

// A rectangle of the widget tree in screen pixels (origin bottom-left, y up).
// The transform's world position is the pivot point, in pixels; the size is
// width x height times the world scale. A plain UIWidget draws nothing and
// serves as a container, a hit area (raycastTarget) or an alpha group.
//
// Pointer events only reach widgets with `raycastTarget` set; widgets whose
// final alpha is (nearly) zero are neither drawn nor hit.
class UIWidget : public UIRect {
    SKARVO_TYPE(UIWidget, UIRect)

public:
    enum class Pivot : int32_t { TopLeft = 0, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
    enum class AspectRatioSource : int32_t { Free = 0, BasedOnWidth = 1, BasedOnHeight = 2 };

    Color color = Color::white();
    Pivot pivot = Pivot::Center;
    int32_t depth = 0;
    bool raycastTarget = false;
    // With a source other than Free, setting one side sets the other from aspectRatio (width / height).
    AspectRatioSource keepAspectRatio = AspectRatioSource::Free;
    float aspectRatio = 1;

    void Reflect(Reflector& r) override;

    int width() const { return _width; }
    int height() const { return _height; }
    void SetWidth(int w);
    void SetHeight(int h);
    void SetDimensions(int w, int h);
    Vector2 localSize() const { return {static_cast<float>(_width), static_cast<float>(_height)}; }

    // 0..1 from the left and from the bottom.
    Vector2 pivotOffset() const;
    // The rectangle in the widget's own transform space.
    Rect localRect() const;
    // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
    std::array<Vector3, 4> worldCorners() const;
    Rect worldRect() const override;

    float GetAlpha() const override { return color.a; }
    void SetAlpha(float alpha) override { color.a = alpha; }
    // Active, enabled and not fully transparent.
    bool isVisible() const;
    // The nearest panel on this object or above (may be null).
    UIPanel* panel() const;

    // Resizes to the natural size of the content (sprite, texture, text).
    virtual void MakePixelPerfect() {}
    // Adds the widget's quads to the draw list.
    virtual void Fill(UIDrawList& list, const UIDrawState& state) {}

    // A widget as the draw pass sees it.
    struct DrawEntry {
        UIWidget* widget = nullptr;
        float alpha = 1;       // final alpha
        bool clipped = false;  // some panel clips it to `clip`
        Rect clip;
    };
    // Every active, enabled widget under an enabled UIRoot, back to front: by
    // the depth of its panel, then its own depth, then tree order.
    static std::vector<DrawEntry> CollectInDrawOrder();
    static std::vector<UIWidget*> ListInDrawOrder();

protected:
    void ApplyWorldRect(const Rect& rect) override;
    // Called after width or height changed.
    virtual void OnResize() {}

private:
    int32_t _width = 100;
    int32_t _height = 100;
};

// Walks the active widgets of every UIRoot of the current world in depth order.
UIDrawList BuildDrawList();
