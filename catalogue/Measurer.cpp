/*
 * Measures the box around all active products and keeps four dimension lines placed over it on the
 * screen. UpdatePositions does the costly part: it gathers the bounds, fixes each line's two ends
 * in the room and writes the labels. Follow only projects those stored ends through the main
 * camera, so it can run every frame. Product changes are not noticed here; they arrive through the
 * refreshMeasurer slot, which Awake fills and which acts only while the lines are switched on.
 */
#include "catalogue/Measurer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalogue/CatalogueServices.h"
#include "core/Product.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

SKARVO_DEFINE_TYPE(Measurer)

using StandardConfigurator::Product;

Measurer* Measurer::instance() {
    return ClassInstance<Measurer>::get();
}

void Measurer::Line::Reflect(Reflector& r) {
    r.Field("a", a);
    r.Field("b", b);
    r.Field("label", label);
    r.Field("container", container);
}

// The distance between the two sprites is the gap left for the label, and each half gets an equal
// share of the rest. The share is divided by the sprite's scale because its width is set before
// scaling: a total of 300 with a gap of 60 leaves 120 each, a width of 240 at scale 0.5.
void Measurer::Line::SetLength(float totalLength) {
    UISprite* sa = a.get();
    UISprite* sb = b.get();
    if (!sa || !sb) return;
    const float d = (sa->transform()->localPosition() - sb->transform()->localPosition()).magnitude();
    const float h = (totalLength - d) * 0.5f;
    // A line shorter than its label's gap has no halves rather than negative ones.
    const float half = std::max(h, 0.0f);
    const float scaleA = sa->transform()->localScale().x;
    const float scaleB = sb->transform()->localScale().x;
    // A zero scale would divide by zero, so that sprite keeps its width.
    if (scaleA != 0) sa->SetWidth(static_cast<int>(half / std::fabs(scaleA)));
    if (scaleB != 0) sb->SetWidth(static_cast<int>(half / std::fabs(scaleB)));
}

void Measurer::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("left", left);
    r.Field("right", right);
    r.Field("top", top);
    r.Field("bottom", bottom);
    r.Method("Toggle", &Measurer::Toggle);
    r.Method("Show", &Measurer::Show);
    r.Method("Hide", &Measurer::Hide);
    r.Method("UpdatePositions", &Measurer::UpdatePositions);
}

void Measurer::Awake() {
    ClassInstance<Measurer>::Set(this);
    // Looks the instance up on every call instead of capturing this one, so the slot holds no
    // pointer to a particular measurer.
    CatalogueServices::refreshMeasurer = [] {
        Measurer* m = instance();
        if (m && m->_on) m->UpdatePositions();
    };
}

void Measurer::Start() {
    Hide();
}

void Measurer::LateUpdate() {
    if (_on && _hasBox) Follow();
}

void Measurer::OnDestroy() {
    // Only the registered measurer may empty the slot; another one being destroyed must not cut
    // off its refreshes.
    if (ClassInstance<Measurer>::get() != this) return;
    ClassInstance<Measurer>::Forget(this);
    CatalogueServices::refreshMeasurer = nullptr;
}

void Measurer::Toggle() {
    if (_on)
        Hide();
    else
        Show();
}

void Measurer::Show() {
    UpdatePositions();
    ShowContainers(true);
    _on = true;
}

void Measurer::Hide() {
    ShowContainers(false);
    _on = false;
}

void Measurer::ShowContainers(bool show) {
    for (Line* l : {&left, &right, &top, &bottom})
        if (GameObject* c = l->container.get()) c->SetActive(show);
}

// Returns false and leaves `out` untouched when no active product has a renderer. The first box is
// copied rather than merged, as merging into a default box could stretch the result to a place
// with no furniture.
bool Measurer::RoomBox(Bounds& out) const {
    bool any = false;
    std::vector<MeshRenderer*> renderers;
    for (Product* p : Product::all) {
        GameObject* go = p->gameObject();
        if (!go->activeSelf()) continue;
        renderers.clear();
        go->GetComponentsInChildren(renderers);
        for (MeshRenderer* mr : renderers) {
            Bounds b = mr->bounds();
            if (!any)
                out = b;
            else
                out.Encapsulate(b);
            any = true;
        }
    }
    return any;
}

std::string Measurer::Centimetres(float metres) {
    return std::to_string(std::lround(metres * 100)) + " cm";
}

void Measurer::UpdatePositions() {
    Bounds box;
    if (!RoomBox(box)) {
        // `_on` is left as it is, so a later refresh can bring the lines back once there is a
        // product to measure.
        _hasBox = false;
        ShowContainers(false);
        return;
    }
    // Always measured from the floor up.
    box.Encapsulate(Vector3(box.center.x, 0, box.center.z));
    _box = box;
    _hasBox = true;
    // Taken after the floor point was added: a cupboard hanging from 1.4 m to 2.1 m measures 210
    // cm high, not 70.
    const Vector3 size = box.size();
    const Vector3 s = size * 1000.0f;
    _origin = Vector3(box.center.x, 0, box.min().z + 0.01f);
    // The frame faces the front of the room: its x runs along world -x and its z along world -z.
    auto room = [this](Vector3 mm) { return _origin + Vector3(-mm.x, mm.y, -mm.z) * 0.001f; };
    auto place = [&](Line& l, Vector3 centre, Vector3 along, float lengthMm) {
        // The factor both halves the length and turns millimetres into metres, so 2400 gives 1.2 m
        // to each side. `along` is a world direction and does not pass through `room`.
        const Vector3 half = along * (lengthMm * 0.0005f);
        l.from = room(centre) - half;
        l.to = room(centre) + half;
    };
    // The side and top lines stand 160 mm clear of the box. As `room` negates x and z, the left
    // line lies towards world +x, and the bottom line one full depth from the origin towards world
    // +z.
    place(top, {0, s.y + 160, 0}, Vector3(-1, 0, 0), s.x);
    place(left, {-160 - s.x * 0.5f, s.y * 0.5f, 0}, Vector3(0, 1, 0), s.y);
    place(right, {s.x * 0.5f + 160, s.y * 0.5f, 0}, Vector3(0, 1, 0), s.y);
    place(bottom, {0, 0.01f, -s.z}, Vector3(-1, 0, 0), s.x);
    const std::string width = Centimetres(size.x);
    const std::string height = Centimetres(size.y);
    for (Line* l : {&top, &bottom})
        if (UILabel* t = l->label.get()) t->SetText(width);
    for (Line* l : {&left, &right})
        if (UILabel* t = l->label.get()) t->SetText(height);
    ShowContainers(true);
    // Must follow ShowContainers, which switches on every line, including any that Follow has to
    // hide again.
    Follow();
}

void Measurer::Follow() {
    Camera* camera = Camera::main();
    if (!camera) return;
    for (Line* l : {&left, &right, &top, &bottom}) {
        GameObject* c = l->container.get();
        if (!c) continue;
        const Vector3 a = camera->WorldToScreenPoint(l->from);
        const Vector3 b = camera->WorldToScreenPoint(l->to);
        // Behind the camera a line has no place on the screen.
        const bool visible = a.z > 0 && b.z > 0;
        if (c->activeSelf() != visible) c->SetActive(visible);
        if (!visible) continue;
        const Vector3 mid = (a + b) * 0.5f;
        c->transform()->SetPosition({mid.x, mid.y, 0});
        // The length passed on is in pixels: ends at (100, 500) and (700, 500) centre the
        // container at x 400 and give a line of 600.
        l->SetLength(Vector2(a.x - b.x, a.y - b.y).magnitude());
    }
}
