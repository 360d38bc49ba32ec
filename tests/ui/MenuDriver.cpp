/*
 * Plays a user of the interface with scripted pointer moves, presses and frames. StartRoom loads
 * the room and interface, and FindMenus then fills the menu pointers that the inspector helpers
 * dereference. A typical run goes from Category to Tile to DragOut, then ScreenOf gives ClickAt
 * the spot that opens the inspector. Undo history, input and UI events are global state, so they
 * are cleared both before and after a test.
 */
#include "MenuDriver.h"

#include <fstream>

#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "core/SnapPoint.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIToggle.h"
#include "support/SkarvoPoints.h"
#include "ui/ExpandableList.h"
#include "ui/LoadingScreen.h"
#include "ui/ProductInspector.h"
#include "ui/ProductMenu.h"
#include "ui/SeriesMenu.h"
#include "ui/StartupState.h"

using StandardConfigurator::Product;

MenuDriver::MenuDriver() {
    StandardConfigurator::RuntimeUndo::ClearHistory();
    Input::Reset();
    UIEventSystem::Reset();
}

// The context is a member and outlives this body, so the scene is unloaded and the backend dropped
// while the context still exists.
MenuDriver::~MenuDriver() {
    StandardConfigurator::RuntimeUndo::ClearHistory();
    Input::Reset();
    UIEventSystem::Reset();
    if (context) {
        world.UnloadScene();
        Graphics::SetBackend(nullptr);
    }
}

bool MenuDriver::StartRoom(bool withRenderer) {
    if (withRenderer) {
        std::string error;
        context = HeadlessContext::Create(error);
        auto backend = context ? GLRenderBackend::Create(error) : nullptr;
        // A missing renderer returns false without recording a failure, which lets callers skip.
        // Resetting the context also keeps the destructor from tearing down a backend that was
        // never set.
        if (!backend) {
            context.reset();
            return false;
        }
        Graphics::SetBackend(std::move(backend));
    }
    std::string error;
    // Unlike a missing renderer, a room that cannot be loaded is recorded as a test failure.
    if (!world.LoadScene("room/room.json", &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    return AddInterface() != nullptr;
}

bool MenuDriver::FindMenus() {
    seriesMenu = world.FindObjectOfType<SeriesMenu>();
    productMenu = world.FindObjectOfType<ProductMenu>();
    inspector = ProductInspector::instance();
    if (!seriesMenu || !productMenu || !inspector) {
        ADD_FAILURE() << "the menus are not authored";
        return false;
    }
    return true;
}

void MenuDriver::Run(float seconds) {
    // Run(0.5f) gives about 25 ticks. A positive duration gives at least one tick, zero or less
    // gives none.
    for (float t = 0; t < seconds; t += 0.02f)
        world.Tick(0.02f);
}

// Depth-first search with an explicit stack. An inactive match is passed over and the search goes
// on, and `under` itself can be the result.
GameObject* MenuDriver::Named(const std::string& name, GameObject* under) const {
    std::vector<GameObject*> stack;
    if (under)
        stack.push_back(under);
    else
        for (GameObject* r : world.RootObjects())
            stack.push_back(r);
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (go->name == name && go->activeInHierarchy()) return go;
        // Children are pushed last to first, so the first child is popped first and siblings are
        // visited in their own order.
        for (int i = go->transform()->childCount() - 1; i >= 0; --i)
            stack.push_back(go->transform()->GetChild(i)->gameObject());
    }
    return nullptr;
}

void MenuDriver::ClickAt(Vector2 at) {
    pointer.MoveTo(at);
    pointer.Down(at);
    pointer.Up();
    // Gives the interface about half a second of frames to react before the caller checks the
    // outcome.
    Run(0.5f);
}

Vector2 MenuDriver::ScreenOf(Product* p) const {
    Bounds b(p->transform()->position(), {});
    bool any = false;
    // The first renderer replaces the zero-size starting box instead of growing it, so the
    // product's own position does not pull the centre aside. Without renderers that position is
    // the result.
    for (MeshRenderer* r : p->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
        if (any)
            b.Encapsulate(r->bounds());
        else
            b = r->bounds();
        any = true;
    }
    Vector3 s = Camera::main()->WorldToScreenPoint(b.center);
    return {s.x, s.y};
}

GameObject* MenuDriver::Category(const std::string& title, GameObject* menu) const {
    for (ExpandableList* l : ExpandableList::all()) {
        if (!l->gameObject()->activeInHierarchy()) continue;
        if (menu && !l->transform()->IsChildOf(menu->transform())) continue;
        // Lists are told apart by the text of their active "Title" object, not by object name.
        GameObject* t = Named("Title", l->gameObject());
        auto* label = t ? t->GetComponent<UILabel>() : nullptr;
        if (label && label->text() == title) return l->gameObject();
    }
    ADD_FAILURE() << "no category " << title;
    return nullptr;
}

GameObject* MenuDriver::Tile(GameObject* category, const std::string& key) const {
    // Accepts the null of a failed Category call, so the two can be nested.
    GameObject* tile = category ? Named(key, category) : nullptr;
    if (!tile) ADD_FAILURE() << "no tile " << key;
    return tile;
}

SkarvoProduct* MenuDriver::DragOut(GameObject* tile, Vector2 to) {
    if (!tile) return nullptr;
    // The search after the drop starts at this index, so products placed earlier with the same key
    // are not mistaken for the new one.
    const size_t before = Product::all.size();
    const Vector2 from = CentreOf(tile);
    pointer.MoveTo(from);
    pointer.Down(from);
    // The move is split into 10 steps, so the pointer passes through points between the tile and
    // the target.
    pointer.MoveTo(to, 10);
    pointer.Up();
    Run(0.1f);
    for (size_t i = before; i < Product::all.size(); ++i) {
        auto* p = dynamic_cast<SkarvoProduct*>(Product::all[i]);
        // A tile's object name is its product key, which is how the new product is recognised.
        if (p && p->GetKey() == tile->name && p->gameObject()->activeInHierarchy()) return p;
    }
    ADD_FAILURE() << tile->name << " was not placed";
    return nullptr;
}

std::string MenuDriver::SaveScreenshot(const std::string& name) {
    std::string path = std::string(SKARVO_BINARY_DIR) + "/" + name + ".png";
    std::string error;
    if (!FrameCapture::SaveToFile(path, kWidth, kHeight, error)) ADD_FAILURE() << error;
    return path;
}

SkarvoProduct* MenuDriver::PlaceAndInspectFloorModule(const std::string& key) {
    GameObject* floors = Category("CATEGORY_FLOOR_MODULES");
    // Clicks only a closed list, so a list opened earlier in the test is left as it is.
    if (!floors->GetComponent<ExpandableList>()->open()) Click(floors);
    Run(0.5f);
    SkarvoProduct* module = DragOut(Tile(floors, key), {700, 420});
    if (!module) return nullptr;
    ClickAt(ScreenOf(module));
    EXPECT_EQ(inspector->currentProduct(), module);
    return module;
}

GameObject* MenuDriver::InspectorPart(const std::string& name) const {
    return Named(name, inspector->gameObject());
}

void MenuDriver::ShowTab(int index) {
    // The index must be a valid position in the inspector's tabs, as it is used without a range
    // check.
    Click(inspector->tabs[static_cast<size_t>(index)]->gameObject());
    Run(0.3f);
    EXPECT_EQ(inspector->currentTab(), index);
}

Vector2 MenuDriver::ScreenOfPoint(Product* carrier, int id) const {
    StandardConfigurator::SnapPoint* p = PointWithId(carrier, id);
    Vector3 s = Camera::main()->WorldToScreenPoint(p ? p->transform()->position() : Vector3());
    return {s.x, s.y};
}
