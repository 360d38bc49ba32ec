/*
 * Gives the camera tests a world, a screen of known size and density, a list of the warnings
 * logged and a way to build a controller in a chosen pose. MakeCamera fills in the fields while
 * the object is inactive, and switching it on lets the controller derive its start pose from them.
 * At 100 dpi, 100 pixels are one inch, which the gesture distances in the tests rely on.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ZarnCamera.h"
#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/window/Screen.h"

namespace StandardConfigurator::testing {

inline void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A 1280 x 720 screen at 100 dpi, the warnings logged meanwhile, and view
// cameras made the way authored content makes them.
class ZarnCameraFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::Set(1280, 720, 100);
        _listener = Log::AddListener([this](Log::Level level, const std::string& message, const Object*) {
            if (level == Log::Level::Warning) warnings.push_back(message);
        });
    }
    void TearDown() override {
        // The listener captures this, so it has to go before the fixture and its warnings list are
        // destroyed.
        Log::RemoveListener(_listener);
        Screen::Set(1280, 720, 96);
    }

    // A controller whose fields are set before it wakes, as authored content would be.
    ZarnCamera* MakeCamera(Vector3 position, Vector3 pivot = {}, bool orthographic = false,
                           float orthographicSize = 5) {
        GameObject* go = world.CreateGameObject("ViewCamera");
        go->SetActive(false);
        go->transform()->SetPosition(position);
        Camera* cam = go->AddComponent<Camera>();
        cam->orthographic = orthographic;
        cam->orthographicSize = orthographicSize;
        ZarnCamera* zc = go->AddComponent<ZarnCamera>();
        zc->pivot = pivot;
        // The second vector is the full size, so the pivot may move 50 units each way and panning
        // meets no bound unless a test narrows it.
        zc->panBounds = Bounds({0, 0, 0}, {100, 100, 100});
        go->SetActive(true);
        return zc;
    }

    World world;
    std::vector<std::string> warnings;

private:
    int _listener = 0;
};

}  // namespace StandardConfigurator::testing
