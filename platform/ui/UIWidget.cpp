#include "platform/ui/UIWidget.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"

SKARVO_DEFINE_TYPE(UIWidget)

void UIWidget::Reflect(Reflector& r) {
    UIRect::Reflect(r);
    r.Field("color", color);
    r.Field("pivot", pivot);
    r.Field("width", _width);
    r.Field("height", _height);
    r.Field("depth", depth);
    r.Field("raycastTarget", raycastTarget);
    r.Field("keepAspectRatio", keepAspectRatio);
    r.Field("aspectRatio", aspectRatio);
    r.Method("MakePixelPerfect", &UIWidget::MakePixelPerfect);
}

void UIWidget::SetWidth(int w) {
    w = std::max(w, 0);
    int h = _height;
    if (keepAspectRatio != AspectRatioSource::Free && aspectRatio > 0)
        h = static_cast<int>(std::lround(w / aspectRatio));
    if (w == _width && h == _height) return;
    _width = w;
    _height = h;
    OnResize();
}

void UIWidget::SetHeight(int h) {
    h = std::max(h, 0);
    int w = _width;
    if (keepAspectRatio != AspectRatioSource::Free && aspectRatio > 0)
        w = static_cast<int>(std::lround(h * aspectRatio));
    if (w == _width && h == _height) return;
    _width = w;
    _height = h;
    OnResize();
}

void UIWidget::SetDimensions(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == _width && h == _height) return;
    _width = w;
    _height = h;
    OnResize();
}

Vector2 UIWidget::pivotOffset() const { return UIMath::PivotOffset(pivot); }

Rect UIWidget::localRect() const {
    Vector2 po = pivotOffset();
    float w = static_cast<float>(_width), h = static_cast<float>(_height);
    return {-po.x * w, -po.y * h, w, h};
}

std::array<Vector3, 4> UIWidget::worldCorners() const {
    Rect r = localRect();
    const Transform* t = transform();
    return {t->TransformPoint({r.xMin(), r.yMin(), 0}), t->TransformPoint({r.xMin(), r.yMax(), 0}),
            t->TransformPoint({r.xMax(), r.yMax(), 0}), t->TransformPoint({r.xMax(), r.yMin(), 0})};
}

Rect UIWidget::worldRect() const {
    auto c = worldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

bool UIWidget::isVisible() const { return isActiveAndEnabled() && finalAlpha() > 0.001f; }

UIPanel* UIWidget::panel() const { return gameObject()->GetComponentInParent<UIPanel>(); }

void UIWidget::ApplyWorldRect(const Rect& rect) {
    Transform* t = transform();
    Vector3 scale = t->lossyScale();
    float sx = std::fabs(scale.x) > 1e-6f ? std::fabs(scale.x) : 1.0f;
    float sy = std::fabs(scale.y) > 1e-6f ? std::fabs(scale.y) : 1.0f;
    SetDimensions(static_cast<int>(std::lround(rect.width / sx)), static_cast<int>(std::lround(rect.height / sy)));
    Vector2 po = pivotOffset();
    Vector3 pos = t->position();
    t->SetPosition({rect.xMin() + po.x * rect.width, rect.yMin() + po.y * rect.height, pos.z});
}

std::vector<UIWidget*> UIWidget::ListInDrawOrder() {
    World* world = World::CurrentOrNull();
    if (!world) return {};
    struct Entry {
        UIWidget* widget;
        int panelDepth;
        int depth;
        size_t order;
    };
    std::vector<Entry> entries;
    for (UIRoot* root : world->FindObjectsOfType<UIRoot>()) {
        GameObject* parent = root->gameObject()->parentObject();
        if (parent && parent->GetComponentInParent<UIRoot>()) continue;  // nested roots are walked by their outer root
        for (UIWidget* w : root->gameObject()->GetComponentsInChildren<UIWidget>(false)) {
            if (!w->isActiveAndEnabled()) continue;
            UIPanel* p = w->panel();
            entries.push_back({w, p ? p->depth : 0, w->depth, entries.size()});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
        return a.depth < b.depth;
    });
    std::vector<UIWidget*> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.push_back(e.widget);
    return out;
}
