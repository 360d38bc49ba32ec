#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/render/HeadlessContext.h"
#include "platform/scene/World.h"

class Camera;
class GameObject;
class Material;

// A headless OpenGL context and backend (skipped where none can be made) and a
// world over the real content, with helpers to render and inspect pixels.
class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

    void SetUp() override;
    void TearDown() override;

    bool LoadRoom();
    // Renders a frame of width x height into `pixels`.
    bool Render();
    // Mean colour of the pixel rectangle (x, y from the bottom-left).
    Color Mean(const Rect& r) const;
    Color MeanAround(Vector2 screen, float half = 4) const;
    // Screen rectangle covered by a world box, shrunk towards its centre by `inset` (0..0.5).
    Rect ProjectedRect(const Bounds& world, float inset) const;
    // Writes the last frame under the build tree (for looking at it) and returns the path.
    std::string Save(const std::string& name) const;

    GameObject* AddBox(const std::string& name, const Vector3& position, const Vector3& size, Material* material);
    Material* MakeMaterial(const Color& color, float smoothness = 0.3f);
    Camera* mainCamera() const;

    int width = kWidth, height = kHeight;  // of the frames Render makes
    std::unique_ptr<HeadlessContext> context;
    std::unique_ptr<World> world;
    std::vector<uint8_t> pixels;
};
