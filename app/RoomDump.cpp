#include "app/RoomDump.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/ControlsHint.h"
#include "app/DragDimensions.h"
#include "app/RoomTotal.h"
#include "app/SelectionHighlight.h"
#include "app/UndoButtons.h"
#include "ar/ARButton.h"
#include "ar/AROverlay.h"
#include "ar/ArCamera.h"
#include "ar/SkarvoMarker.h"
#include "catalogue/Measurer.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "core/ClickManager.h"
#include "core/DraggableSnap.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/ZarnCamera.h"
#include "data/server/Dealer.h"
#include "data/text/DVarLabel.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/math/Ray.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneLighting.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITweener.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"
#include "ui/ButtonTemplate.h"
#include "ui/Console.h"
#include "ui/FurnitureView.h"
#include "ui/GenericPopup.h"
#include "ui/PricelistWindow.h"
#include "ui/ProductInspector.h"
#include "ui/ProductScreenRect.h"
#include "ui/StartupState.h"
#include "ui/UIProductInfo.h"
#include "ui/WindowBase.h"

using StandardConfigurator::Product;

namespace {

Json Vec(const Vector3& v) {
    return Json::array({v.x, v.y, v.z});
}
Json Rgb(const Color& c) {
    return Json::array({c.r, c.g, c.b});
}

// What lights the room as the renderer sees it (linear colours, intensities
// applied), so another renderer can light the exported model the same way.
Json Lighting(World& world) {
    SceneLighting lighting;
    Graphics::GatherLighting(world, lighting);
    static const char* const kTypes[] = {"directional", "point", "spot"};
    Json lights = Json::array();
    for (const SceneLighting::LightInfo& l : lighting.lights)
        lights.push_back(Json{{"type", kTypes[static_cast<int>(l.type)]},
                              {"position", Vec(l.position)},
                              {"direction", Vec(l.direction)},
                              {"color", Rgb(l.color)},
                              {"range", l.range},
                              {"spotAngle", l.spotAngle},
                              {"shadows", l.shadows}});
    return Json{{"ambientSky", Rgb(lighting.ambientSky)},
                {"ambientEquator", Rgb(lighting.ambientEquator)},
                {"ambientGround", Rgb(lighting.ambientGround)},
                {"exposure", lighting.exposure},
                {"lights", lights}};
}

Json Vec(const Vector2& v) {
    return Json::array({v.x, v.y});
}

// Keeps the order of Product::all but skips inactive products and those of other types. A position
// in this list is therefore the product's number within one dump and may differ in the next.
std::vector<SkarvoProduct*> ActiveProducts() {
    std::vector<SkarvoProduct*> out;
    for (Product* p : Product::all)
        if (auto* s = dynamic_cast<SkarvoProduct*>(p); s && s->gameObject()->activeInHierarchy()) out.push_back(s);
    return out;
}

// The middle of a widget in pixels from the top-left corner.
Json OnScreen(UIWidget* w) {
    // World rectangles of widgets are used as pixels with y growing upward, so y is taken from the
    // screen height: on a 1080 pixel high screen, y = 1000 becomes 80.
    const Vector2 c = w->worldRect().center();
    return Json::array({c.x, Screen::height() - c.y});
}

// Where a person finds the room tools: the measurer with its labels, and the
// middle of each tool button that shows (pixels from the top-left corner).
Json Tools(World& world) {
    Json tools = Json::object();
    if (Measurer* m = Measurer::instance()) {
        Json labels = Json::object();
        for (auto [name, line] :
             {std::pair{"top", &m->top}, {"bottom", &m->bottom}, {"left", &m->left}, {"right", &m->right}})
            if (UILabel* l = line->label.get()) labels[name] = l->text();
        tools["measurer"] = Json{{"on", m->on()}, {"labels", labels}};
    }
    Json buttons = Json::object();
    // A switched-off button shows too (the hinge side a front hangs on).
    for (UIButton* b : world.FindObjectsOfType<UIButton>(true)) {
        const std::string& name = b->gameObject()->name;
        static const char* const kTools[] = {"DuplicateLeft", "DuplicateRight", "LeftHinge",
                                             "RightHinge",    "MeasureButton",  "WallButton"};
        if (std::find(std::begin(kTools), std::end(kTools), name) == std::end(kTools)) continue;
        auto* w = b->gameObject()->GetComponent<UIWidget>();
        if (w && w->isVisible()) buttons[name] = OnScreen(w);
    }
    tools["buttons"] = buttons;
    return tools;
}

// The product's own renderers (not those of products it carries).
bool OwnBounds(Product* p, Bounds& out) {
    std::vector<MeshRenderer*> renderers;
    p->gameObject()->GetComponentsInChildren(renderers);
    bool any = false;
    for (MeshRenderer* r : renderers) {
        // The nearest Product above a renderer decides whose it is, which leaves out carried
        // products although they are children too. Renderers without a mesh have no extent to add.
        if (r->gameObject()->GetComponentInParent<Product>() != p || !r->mesh()) continue;
        Bounds b = r->bounds();
        // The first box is copied, not merged, because `out` comes in with whatever the caller had
        // in it. It stays untouched when the result is false.
        if (!any)
            out = b;
        else
            out.Encapsulate(b);
        any = true;
    }
    return any;
}

// A screen point (from the bottom-left) where a press lands on `p` itself, not
// on what it carries or what stands in front: the sample of its screen box
// nearest the middle whose ray reaches it first.
bool GripPoint(Product* p, Camera& camera, const Bounds& b, Vector2& out) {
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the sign per axis, giving all eight corners: i = 5 is binary
        // 101, so +x, -y, +z. All are needed because any of them can be outermost on screen once
        // the camera turns.
        Vector3 c = b.center + Vector3(i & 1 ? b.extents.x : -b.extents.x, i & 2 ? b.extents.y : -b.extents.y,
                                       i & 4 ? b.extents.z : -b.extents.z);
        Vector3 s = camera.WorldToScreenPoint(c);
        lo = Vector2(std::min(lo.x, s.x), std::min(lo.y, s.y));
        hi = Vector2(std::max(hi.x, s.x), std::max(hi.y, s.y));
    }
    // Uses the click manager's layers so that the rays meet what its mask admits; without a
    // manager every layer counts.
    uint32_t mask = StandardConfigurator::ClickManager::instance
                        ? StandardConfigurator::ClickManager::instance->layerMask
                        : 0xFFFFFFFFu;
    constexpr int kSteps = 15;
    float best = 1e9f;
    Vector2 middle = (lo + hi) * 0.5f;
    for (int i = 1; i < kSteps; ++i)
        for (int j = 1; j < kSteps; ++j) {
            // Samples lie strictly inside the box, 14 by 14 of them. A box from x = 0 to 150 is
            // tried at 10, 20 and so on to 140, so its middle, 75, is not itself a sample.
            Vector2 s(lo.x + (hi.x - lo.x) * i / kSteps, lo.y + (hi.y - lo.y) * j / kSteps);
            float d = Vector2::Distance(s, middle);
            // The cheap distance test comes before the raycast, so only a sample nearer than the
            // best so far costs a ray. At equal distance the earlier one stays.
            if (d >= best || s.x < 0 || s.y < 0 || s.x >= Screen::width() || s.y >= Screen::height()) continue;
            RaycastHit hit;
            if (!Physics::Raycast(camera.ScreenPointToRay(s), hit, Mathf::Infinity, mask)) continue;
            // The first collider hit must belong to `p` through its nearest Product parent; a hit
            // on a carried product finds that product and is rejected.
            if (hit.collider->gameObject()->GetComponentInParent<Product>() != p) continue;
            best = d;
            out = s;
        }
    // `best` keeps its starting value when no sample passed, and `out` is then unchanged.
    return best < 1e9f;
}

// Points on the screen (from the top-left) spread over `p`'s screen box where a
// press lands on `p` itself: the box's interior on a 5 x 3 grid.
Json HitPoints(Product* p, Camera& camera, const Rect& box) {
    uint32_t mask = StandardConfigurator::ClickManager::instance
                        ? StandardConfigurator::ClickManager::instance->layerMask
                        : 0xFFFFFFFFu;
    Json out = Json::array();
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 5; ++i) {
            Vector2 s(box.x + box.width * i / 6, box.y + box.height * j / 4);
            if (s.x < 0 || s.y < 0 || s.x >= Screen::width() || s.y >= Screen::height()) continue;
            RaycastHit hit;
            if (!Physics::Raycast(camera.ScreenPointToRay(s), hit, Mathf::Infinity, mask)) continue;
            if (hit.collider->gameObject()->GetComponentInParent<Product>() != p) continue;
            out.push_back(Json::array({s.x, Screen::height() - s.y}));
        }
    return out;
}

// A widget's rectangle as [x, y, width, height] in pixels from the top-left corner.
Json Box(UIWidget* w) {
    const Rect r = w->worldRect();
    return Json::array({r.xMin(), Screen::height() - r.yMax(), r.width, r.height});
}

// A screen rectangle as [left, top, right, bottom] in pixels from the top-left corner.
Json TopDown(const Rect& r) {
    return Json::array({r.xMin(), Screen::height() - r.yMax(), r.xMax(), Screen::height() - r.yMin()});
}

// The debug console: open or not, how many entries, and how far its list is
// scrolled (0 the newest at the top, 1 the oldest at the bottom).
Json ConsoleState(World& world) {
    Console* console = world.FindObjectOfType<Console>();
    if (!console) return Json();
    UILabel* label = console->label.get();
    UIScrollView* view = label ? label->gameObject()->GetComponentInParent<UIScrollView>() : nullptr;
    return Json{{"open", console->isOpen()},
                {"entries", console->msgs.size()},
                {"scroll", view ? Json(view->dragAmount().y) : Json()},
                {"scrolls", view ? Json(view->shouldMoveVertically()) : Json(false)}};
}

// The product inspector: open or not, and where its card is.
Json InspectorState(const std::map<Product*, int>& index) {
    ProductInspector* inspector = ProductInspector::instance();
    if (!inspector) return Json();
    Json j = Json{{"open", inspector->open()}};
    auto it = index.find(inspector->currentProduct());
    j["product"] = it == index.end() ? Json() : Json(it->second);
    Transform* card = inspector->transform()->Find("Card");
    if (UIWidget* w = card ? card->gameObject()->GetComponent<UIWidget>() : nullptr)
        j["card"] = TopDown(w->worldRect());
    // The names its header shows, in order, with their type sizes.
    if (UIProductInfo* info = inspector->productInfo.get()) {
        Json names = Json::array();
        auto add = [&](ButtonTemplate* b) {
            if (UILabel* l = b ? b->label.get() : nullptr; l && b->gameObject()->activeInHierarchy())
                names.push_back(Json{{"text", l->text()}, {"size", l->fontSize()}});
        };
        add(info->productHeader.get());
        for (const Ref<ButtonTemplate>& crumb : info->breadcrumbs())
            add(crumb.get());
        j["names"] = names;
    }
    return j;
}

// The AR view: whether it is on, which markers count and are tracked, whether
// the furniture is drawn, the series shown, the overlay's prompt while it
// shows and the popup's title and text when one shows.
Json ArState() {
    Json ar = Json::object();
    ar["on"] = ARButton::arOn;
    Json counting = Json::array(), tracked = Json::array();
    for (SkarvoMarker* m : SkarvoMarker::all())
        if (m->active) counting.push_back(m->gameObject()->name);
    for (SkarvoMarker* m : SkarvoMarker::currentTracked())
        tracked.push_back(m->gameObject()->name);
    ar["counting"] = counting;
    ar["tracked"] = tracked;
    ArCamera* cam = ArCamera::instance();
    ar["furnitureDrawn"] = cam && cam->camera && cam->gameObject()->activeInHierarchy() &&
                           (cam->camera->cullingMask & cam->productLayers) != 0;
    const DealerData::Series* series = DealerData::Series::current();
    ar["series"] = series ? Json(series->serieID) : Json();
    GenericPopup* popup = GenericPopup::instance();
    ar["popup"] = popup && popup->visible() && popup->title ? Json(popup->title->text()) : Json();
    ar["popupText"] = popup && popup->visible() && popup->text ? Json(popup->text->text()) : Json();
    AROverlay* overlay = AROverlay::instance();
    DVarLabel* prompt = overlay ? overlay->prompt.get() : nullptr;
    const bool prompting = overlay && !overlay->hidden && !SkarvoMarker::isTrackingAnything();
    const ControlsHint* hint = World::Current().FindObjectOfType<ControlsHint>();
    ar["hint"] = hint ? Json(hint->shownText()) : Json();
    ar["prompt"] = prompting && prompt && prompt->label ? Json(prompt->label->text()) : Json();
    return ar;
}

// Tells what the product hangs on or stands on. The keys present show the case: "point" for a
// snap, "surface" for a surface, and an empty object for neither. A null carrier means no product,
// or one that is not in `index`.
Json Placement(SkarvoProduct* p, const std::map<Product*, int>& index) {
    Json j = Json::object();
    auto indexOf = [&](Product* q) -> Json {
        auto it = index.find(q);
        return it == index.end() ? Json() : Json(it->second);
    };
    // The snap is tested first, so a snapped product is reported by its point even if it also has
    // a surface collider.
    if (auto* snap = dynamic_cast<StandardConfigurator::DraggableSnap*>(p->draggable()); snap && snap->point) {
        j["carrier"] = indexOf(snap->point->product.get());
        auto* sp = dynamic_cast<SkarvoSnapPoint*>(snap->point.get());
        j["point"] = sp ? Json(sp->id) : Json();
        j["pointName"] = snap->point->gameObject()->name;
    } else if (StandardConfigurator::SurfaceCollider* sc = p->surfaceCollider(); sc && sc->surface()) {
        StandardConfigurator::Surface* s = sc->surface();
        j["carrier"] = s->product ? indexOf(s->product.get()) : Json();
        j["surface"] = s->gameObject()->name;
        j["surfacePosition"] = Vec(sc->localPos());
    }
    return j;
}

// The open window's name and the texts it shows.
Json OpenWindow() {
    WindowBase* window = WindowBase::current();
    if (!window) return Json();
    std::vector<UILabel*> labels;
    window->gameObject()->GetComponentsInChildren(labels);
    Json texts = Json::array();
    for (UILabel* l : labels)
        if (l->isVisible() && !l->text().empty()) texts.push_back(l->text());
    return Json{{"name", window->gameObject()->name}, {"texts", texts}};
}

// The far end of `ray`'s stretch inside `box`.
bool RoomExit(const Bounds& box, const Ray& ray, Vector3& out) {
    const Vector3 lo = box.min(), hi = box.max();
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const float a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
    float far = Mathf::Infinity;
    for (int i = 0; i < 3; ++i) {
        if (d[i] > 1e-6f) far = std::min(far, (b[i] - o[i]) / d[i]);
        if (d[i] < -1e-6f) far = std::min(far, (a[i] - o[i]) / d[i]);
    }
    if (!(far > 0) || far == Mathf::Infinity) return false;
    out = ray.GetPoint(far);
    return true;
}

}  // namespace

Json RoomDump::Build(World& world) {
    Json root = Json::object();
    std::vector<SkarvoProduct*> products = ActiveProducts();
    std::map<Product*, int> index;
    for (size_t i = 0; i < products.size(); ++i)
        index[products[i]] = static_cast<int>(i);
    Camera* camera = Camera::main();
    Json list = Json::array();
    for (size_t i = 0; i < products.size(); ++i) {
        SkarvoProduct* p = products[i];
        Json j = Json::object();
        j["index"] = static_cast<int>(i);
        j["key"] = p->GetKey();
        j["item"] = p->GetVarenr();
        SkarvoMaterial* m = p->GetHMaterial();
        j["material"] = m ? Json(m->GetKey()) : Json();
        j.update(Placement(p, index));
        j["position"] = Vec(p->transform()->position());
        Bounds b;
        const bool bounded = OwnBounds(p, b);
        if (bounded) j["bounds"] = Json{{"min", Vec(b.min())}, {"max", Vec(b.max())}};
        if (camera && bounded) {
            Vector3 s = camera->WorldToScreenPoint(b.center);
            j["screen"] = Json::array({s.x, Screen::height() - s.y});
            j["depth"] = s.z;
            Vector2 grip;
            if (GripPoint(p, *camera, b, grip)) j["grip"] = Json::array({grip.x, Screen::height() - grip.y});
            Rect box;
            if (ProductScreenRect::Of(p, *camera, box)) {
                j["rect"] = TopDown(box);
                j["hits"] = HitPoints(p, *camera, box);
            }
        }
        list.push_back(j);
    }
    root["products"] = list;

    Product* selected = SelectionHighlight::Selected(world);
    root["selection"] = selected && index.count(selected) ? Json(index[selected]) : Json();
    auto* highlight = world.FindObjectOfType<SelectionHighlight>();
    root["dragBlocked"] = highlight && highlight->blocked();
    GenericPopup* popup = GenericPopup::instance();
    root["popup"] = popup && popup->visible() && popup->title && popup->text
                        ? Json{{"title", popup->title->text()}, {"text", popup->text->text()}}
                        : Json();
    root["window"] = OpenWindow();

    // The bill the price list shows, when it is open: a new one would take over
    // the LED lines that the window's plus and minus buttons count on.
    PricelistWindow* prices = PricelistWindow::instance();
    std::unique_ptr<SkarvoProductOverview> own;
    SkarvoProductOverview* bill = prices && prices->open() ? prices->overview() : nullptr;
    if (!bill) {
        own = SkarvoProductOverview::OfRoom();
        bill = own.get();
    }
    Json lines = Json::array();
    for (const auto& line : bill->products)
        lines.push_back(Json{{"item", line.id}, {"count", line.count}});
    root["bill"] = lines;

    if (auto* orbit = StandardConfigurator::ZarnCamera::instance) {
        Json cam = Json::object();
        cam["position"] = Vec(orbit->transform()->position());
        cam["pivot"] = Vec(orbit->pivot);
        cam["pitchYawZoom"] = Vec(orbit->pyz);
        Bounds room;
        if (orbit->RoomBounds(room)) cam["limits"] = Json{{"min", Vec(room.min())}, {"max", Vec(room.max())}};
        root["camera"] = cam;
    }
    root["lighting"] = Lighting(world);
    if (FurnitureView* view = world.FindObjectOfType<FurnitureView>()) {
        const Rect free = view->FreeView();
        root["freeView"] = TopDown(free);
    }
    // The room its own walls and floor span, whatever limits the camera has.
    bool anySurface = false;
    Bounds room;
    for (StandardConfigurator::Surface* s : world.FindObjectsOfType<StandardConfigurator::Surface>()) {
        if (s->product) continue;
        for (int i = 0; i < 4; ++i) {
            Vector3 c = s->LocalToWorld({(i & 1 ? 0.5f : -0.5f) * s->size.x, (i & 2 ? 0.5f : -0.5f) * s->size.y});
            if (!anySurface)
                room = Bounds(c, Vector3::zero());
            else
                room.Encapsulate(c);
            anySurface = true;
        }
    }
    if (anySurface) root["room"] = Json{{"min", Vec(room.min())}, {"max", Vec(room.max())}};
    // Where the pointer's ray leaves the room through its walls or floor.
    if (camera) {
        const Vector2 mouse = Input::mousePosition();
        Json pointer = Json{{"screen", Json::array({mouse.x, Screen::height() - mouse.y})}};
        Vector3 exit;
        pointer["room"] = anySurface && RoomExit(room, camera->ScreenPointToRay(mouse), exit) ? Vec(exit) : Json();
        root["pointer"] = pointer;
    }
    root["ar"] = ArState();
    // Where a press lands on each button on screen, by its object path.
    // And the whole rectangle each one takes, to measure touch targets.
    Json buttons = Json::object(), buttonRects = Json::object();
    for (UIButton* b : world.FindObjectsOfType<UIButton>()) {
        auto* w = b->gameObject()->GetComponent<UIWidget>();
        if (!w || !w->isVisible()) continue;
        buttons[PathOf(b->gameObject())] = OnScreen(w);
        buttonRects[PathOf(b->gameObject())] = Box(w);
    }
    root["buttons"] = buttons;
    root["buttonRects"] = buttonRects;
    // And where a press focuses each text field, and the text it holds.
    Json inputs = Json::object(), inputValues = Json::object();
    for (UIInput* field : world.FindObjectsOfType<UIInput>()) {
        auto* w = field->gameObject()->GetComponent<UIWidget>();
        if (!w || !w->isVisible()) continue;
        inputs[PathOf(field->gameObject())] = OnScreen(w);
        inputValues[PathOf(field->gameObject())] = field->value();
    }
    root["inputs"] = inputs;
    root["inputValues"] = inputValues;
    // Whether the interface is still sliding or fading: a press lands where the
    // buttons are once it is not.
    bool moving = false;
    for (UITweener* t : world.FindObjectsOfType<UITweener>())
        moving = moving || (t->style == UITweener::Style::Once && t->isActiveAndEnabled());
    root["moving"] = moving;
    root["screen"] = Json::array({Screen::width(), Screen::height()});
    if (RoomTotal* total = RoomTotal::instance())
        root["roomTotal"] = Json{
            {"shown", total->shown()}, {"count", total->count()}, {"total", total->total()}, {"text", total->text()}};
    if (UndoButtons* undo = UndoButtons::instance())
        root["undo"] = Json{{"undo", undo->canUndo()},
                            {"redo", undo->canRedo()},
                            {"undoTip", UndoButtons::UndoTip()},
                            {"redoTip", UndoButtons::RedoTip()},
                            {"notice", undo->notice()}};
    if (DragDimensions* dims = DragDimensions::instance()) {
        auto gap = [](const DragDimensions::Gap& g) {
            return g.shown ? Json{{"text", g.text}, {"metres", g.metres}, {"from", Vec(g.from)}, {"to", Vec(g.to)}}
                           : Json();
        };
        root["dragDimensions"] = Json{{"left", gap(dims->left())}, {"right", gap(dims->right())}};
    }
    root["tools"] = Tools(world);
    root["console"] = ConsoleState(world);
    root["inspector"] = InspectorState(index);
    root["step"] = StartupState::Name(StartupState::Current());
    return root;
}

std::string RoomDump::PathOf(GameObject* go) {
    std::string path = go->name;
    for (Transform* t = go->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

// Both failures return false with `error` set, and neither has put a new file at `path`.
bool RoomDump::Write(World& world, const std::string& path, std::string& error) {
    std::string text = Build(world).dump(1);
    std::string temp = path + ".part";
    {
        // The inner block closes the stream, and so flushes it, before the rename. The temporary
        // name only adds a suffix, which keeps it in the same folder as the target.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text << '\n')) {
            error = "cannot write " + temp;
            return false;
        }
    }
    // Renamed into place, so a reader never sees half a file.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp + " to " + path;
        return false;
    }
    return true;
}
