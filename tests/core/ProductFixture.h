/*
 * Loads templates and surface types from the test catalogue into one world, clones products from
 * them and puts them on surfaces or snap points. A typical test makes a surface, spawns a product
 * and places it through its collider or snap draggable. Log messages above plain information are
 * gathered along the way, so a test can check that a step stayed silent.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DraggableSnap.h"
#include "core/Product.h"
#include "core/SnapPoint.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceType.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace StandardConfigurator::testing {

// A world over the small test catalogue in tests/core/content, with a wall
// and a floor, and helpers to place products the way the draggers do.
class ProductFixture : public ::testing::Test {
protected:
    ProductFixture() : world(SKARVO_SOURCE_DIR "/tests/core/content") {
        _logListener = Log::AddListener([this](Log::Level level, const std::string& m, const Object*) {
            if (level != Log::Level::Info) warnings.push_back(m);
        });
    }
    // The listener writes to warnings, which is destroyed before world because it is declared
    // after it. Removing the listener here keeps messages logged during the world's teardown from
    // reaching a dead vector.
    ~ProductFixture() override { Log::RemoveListener(_logListener); }

    GameObject* Template(const std::string& name) {
        std::string error;
        GameObject* t = world.assets().LoadTemplate("templates/" + name + ".json", &error);
        EXPECT_NE(t, nullptr) << error;
        return t;
    }
    SurfaceType* Type(const std::string& name) {
        return world.assets().LoadAs<SurfaceType>("surfaces/" + name + ".json");
    }
    // A product cloned from a template, with sourcePrefab set as creators must.
    Product* Spawn(const std::string& name) {
        GameObject* t = Template(name);
        GameObject* go = world.Instantiate(t);
        Product* p = go->GetComponent<Product>();
        p->sourcePrefab = t->GetComponent<Product>();
        return p;
    }
    // A bare room surface belonging to no product.
    Surface* RoomSurface(const std::string& type, Vector2 size, Vector3 position, Vector3 euler) {
        GameObject* go = world.CreateGameObject(type);
        go->transform()->SetPositionAndRotation(position, Quaternion::Euler(euler));
        auto* s = go->AddComponent<Surface>();
        s->size = size;
        s->surfaceType = Type(type);
        return s;
    }
    // The turn of -90 degrees about x lays the 4 x 4 surface flat at height zero.
    Surface* Floor() { return RoomSurface("floor", {4, 4}, {0, 0, 0}, {-90, 0, 0}); }
    void PlaceOn(Product* p, Surface* s, Vector2 at) {
        // The position is in the surface's own coordinates, so the surface is set first.
        p->surfaceCollider()->SetSurface(s);
        p->surfaceCollider()->SetPosition(at);
    }
    SnapPoint* Point(Product* carrier, const std::string& objectName) {
        for (SnapPoint* p : carrier->snapPoints())
            if (p->gameObject()->name == objectName) return p;
        ADD_FAILURE() << "no snap point " << objectName;
        return nullptr;
    }
    // Null when the product's draggable is of another kind.
    DraggableSnap* Snap(Product* p) { return dynamic_cast<DraggableSnap*>(p->draggable()); }

    World world;
    std::vector<std::string> warnings;

private:
    int _logListener;
};

}  // namespace StandardConfigurator::testing
