#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoDraggableSurfaceObject.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "core/ClickManager.h"
#include "core/RuntimeUndo.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceType.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/window/Screen.h"
#include "support/ScriptedPointer.h"
#include "support/SkarvoPoints.h"

namespace catalogue_test {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;
using StandardConfigurator::SnapPoint;
using StandardConfigurator::Surface;

// A world over the shipped content (the demo series), a wall and a floor
// seen by the main camera, and helpers to place furniture the way the
// draggers and groups do. The services are left at their built-in answers
// unless a test fills them.
class CatalogueFixture : public ::testing::Test {
protected:
    static constexpr float kWallDistance = 5;

    CatalogueFixture() : world(SKARVO_SOURCE_DIR "/content") {
        CatalogueServices::Reset();
        RuntimeUndo::ClearHistory();
        _log = Log::AddListener([this](Log::Level level, const std::string& m, const Object*) {
            if (level == Log::Level::Info)
                infos.push_back(m);
            else
                warnings.push_back(m);
        });
        CatalogueServices::showPopup = [this](const std::string& title, const std::string& text,
                                              const std::string& button) { popups.push_back(text); };
    }
    ~CatalogueFixture() override {
        Log::RemoveListener(_log);
        CatalogueServices::Reset();
        RuntimeUndo::ClearHistory();
    }

    // ---- the room
    void AddRoom() {
        Screen::Set(1280, 720, 160);
        GameObject* cam = world.CreateGameObject("Main Camera");
        camera = cam->AddComponent<Camera>();
        camera->isMain = true;
        manager = world.CreateGameObject("Click Manager")->AddComponent<StandardConfigurator::ClickManager>();
        // Faces the camera, so its x axis runs along world -x; its bottom edge is the floor line.
        wall = RoomSurface("surfaces/wall.json", {4, 2.6f}, {0, 0, kWallDistance}, {0, 180, 0});
        floor = RoomSurface("surfaces/floor.json", {4, 3}, {0, -1.3f, kWallDistance - 1.5f}, {-90, 180, 0});
    }
    Surface* RoomSurface(const std::string& type, Vector2 size, Vector3 position, Vector3 euler) {
        GameObject* go = world.CreateGameObject(type);
        go->transform()->SetPositionAndRotation(position, Quaternion::Euler(euler));
        auto* s = go->AddComponent<Surface>();
        s->size = size;
        s->surfaceType = world.assets().LoadAs<StandardConfigurator::SurfaceType>(type);
        return s;
    }

    // ---- furniture
    SkarvoProduct* Template(const std::string& key) {
        SkarvoProduct* t = CatalogueServices::FindProduct(key);
        EXPECT_NE(t, nullptr) << key;
        return t;
    }
    // A copy of a catalogue template with sourcePrefab set, as every creator does.
    SkarvoProduct* Spawn(const std::string& key) {
        SkarvoProduct* t = Template(key);
        if (!t) return nullptr;
        auto* p = world.Instantiate(t->gameObject())->GetComponent<SkarvoProduct>();
        p->sourcePrefab = t;
        return p;
    }
    // A module hanging on the wall at `at` (wall coordinates of its bottom centre).
    SkarvoProduct* OnWall(const std::string& key, Vector2 at) {
        SkarvoProduct* p = Spawn(key);
        p->surfaceCollider()->SetSurface(wall);
        p->surfaceCollider()->SetPosition(at);
        return p;
    }
    // An accessory on the point with that id of `carrier`.
    SkarvoProduct* On(SkarvoProduct* carrier, int pointId, const std::string& key) {
        SkarvoProduct* p = Spawn(key);
        EXPECT_TRUE(Snap(p)->SetPoint(Point(carrier, pointId))) << key << " on " << pointId;
        return p;
    }
    SkarvoSnapPoint* Point(Product* carrier, int id) { return PointWithId(carrier, id); }
    SkarvoProduct* At(Product* carrier, int id) { return ProductOnPoint(carrier, id); }
    static SkarvoDraggableSnap* Snap(Product* p) { return dynamic_cast<SkarvoDraggableSnap*>(p->draggable()); }
    static SkarvoDraggableSurfaceObject* Surf(Product* p) {
        return dynamic_cast<SkarvoDraggableSurfaceObject*>(p->draggable());
    }
    SkarvoMaterial* Mat(const std::string& code) {
        SkarvoMaterial* m = CatalogueServices::FindMaterial(code);
        EXPECT_NE(m, nullptr) << code;
        return m;
    }
    static std::string Code(SkarvoProduct* p) { return p->hMaterial ? p->hMaterial->id : "none"; }

    // The dealer's exclusions, as the data layer supplies them.
    void Exclude(std::unordered_set<std::string> nameKeys) {
        _excludes = std::move(nameKeys);
        CatalogueServices::materialExcludes = [this] { return &_excludes; };
    }

    // ---- the pointer, one frame per call; the widget kit's last event position follows it
    Vector2 ScreenOf(Vector3 p) const {
        Vector3 s = camera->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    Vector2 ScreenOfWall(Vector2 local) const { return ScreenOf(wall->LocalToWorld(local)); }
    void Down(Vector2 at) { _pointer.Down(at); }
    void MoveTo(Vector2 at, int steps = 4) { _pointer.MoveTo(at, steps); }
    void Up() { _pointer.Up(); }
    void Drag(Vector2 from, Vector2 to) { _pointer.Drag(from, to); }

    bool Warned(const std::string& text) const {
        for (const std::string& w : warnings)
            if (w.find(text) != std::string::npos) return true;
        return false;
    }

    World world;
    Camera* camera = nullptr;
    StandardConfigurator::ClickManager* manager = nullptr;
    Surface* wall = nullptr;
    Surface* floor = nullptr;
    std::vector<std::string> warnings;
    std::vector<std::string> infos;
    std::vector<std::string> popups;

private:
    int _log = 0;
    ScriptedPointer _pointer{world};
    std::unordered_set<std::string> _excludes;
};

}  // namespace catalogue_test
