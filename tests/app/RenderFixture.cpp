/*
 * Draws frames of a world without a window and measures the pixels that come out. SetUp builds the
 * context, the backend and the world in that order, and skips the test if either of the first two
 * fails. A test fills the world with LoadRoom or AddBox, then calls Render, which stores the frame
 * in pixels. Mean and Save read that stored frame, so they need a Render first and the same width
 * and height since.
 */
#include "RenderFixture.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Log.h"
#include "platform/window/Screen.h"

void RenderFixture::SetUp() {
    std::string error;
    context = HeadlessContext::Create(error);
    if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
    auto backend = GLRenderBackend::Create(error);
    if (!backend) GTEST_SKIP() << "OpenGL backend unavailable: " << error;
    Graphics::SetBackend(std::move(backend));
    Log::SetEcho(false);
    world = std::make_unique<World>(std::string(SKARVO_SOURCE_DIR) + "/content");
    Screen::Set(kWidth, kHeight, 96);
}

// Takes things down in the reverse order of SetUp: the backend's OpenGL objects need the context
// that made them. After a skipped SetUp the pointers may be null, and reset accepts that.
void RenderFixture::TearDown() {
    world.reset();
    Graphics::SetBackend(nullptr);
    context.reset();
}

bool RenderFixture::LoadRoom() {
    std::string error;
    if (!world->LoadScene("room/room.json", &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    world->Tick();
    return true;
}

bool RenderFixture::Render() {
    Screen::Set(width, height, 96);  // the camera's aspect follows the screen
    return FrameCapture::Capture(width, height, pixels);
}

Color RenderFixture::Mean(const Rect& r) const {
    // The rectangle is cut to the frame but keeps at least one pixel each way, so n below is not
    // zero. With x = -5 and a width of 3, x0 is 0 and x1 is 1.
    int x0 = std::clamp(static_cast<int>(r.x), 0, width - 1), y0 = std::clamp(static_cast<int>(r.y), 0, height - 1);
    int x1 = std::clamp(static_cast<int>(r.xMax()), x0 + 1, width),
        y1 = std::clamp(static_cast<int>(r.yMax()), y0 + 1, height);
    double sum[3] = {};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += pixels[(static_cast<size_t>(y) * width + x) * 4 + c];
    double n = static_cast<double>(x1 - x0) * (y1 - y0) * 255.0;
    return Color(static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n), 1);
}

Color RenderFixture::MeanAround(Vector2 p, float half) const {
    return Mean(Rect(p.x - half, p.y - half, half * 2, half * 2));
}

// The three low bits of i pick the corner's signs: i = 5 is +x, -y, +z. An inset of 0.25 takes a
// quarter off each side, so 100 pixels become 50; at 0.5 nothing is left and Mean falls back to
// one pixel.
Rect RenderFixture::ProjectedRect(const Bounds& b, float inset) const {
    Camera* cam = mainCamera();
    // Starts inside out, so the first corner replaces both ends.
    Vector2 mn{1e9f, 1e9f}, mx{-1e9f, -1e9f};
    for (int i = 0; i < 8; ++i) {
        Vector3 c = b.center + Vector3((i & 1) ? b.extents.x : -b.extents.x, (i & 2) ? b.extents.y : -b.extents.y,
                                       (i & 4) ? b.extents.z : -b.extents.z);
        Vector3 s = cam->WorldToScreenPoint(c);
        mn = {std::min(mn.x, s.x), std::min(mn.y, s.y)};
        mx = {std::max(mx.x, s.x), std::max(mx.y, s.y)};
    }
    float dx = (mx.x - mn.x) * inset, dy = (mx.y - mn.y) * inset;
    return Rect::MinMaxRect(mn.x + dx, mn.y + dy, mx.x - dx, mx.y - dy);
}

std::string RenderFixture::Save(const std::string& name) const {
    std::string path = std::string(SKARVO_BINARY_DIR) + "/tests/app/" + name + ".png";
    ImageCodec::WriteFile(path, ImageCodec::EncodePng(width, height, 4, pixels.data()));
    return path;
}

GameObject* RenderFixture::AddBox(const std::string& name, const Vector3& position, const Vector3& size,
                                  Material* material) {
    GameObject* go = world->CreateGameObject(name);
    go->transform()->SetPosition(position);
    auto* mesh = go->AddComponent<ProceduralMesh>();
    mesh->shape = "Box";
    mesh->size = size;
    go->AddComponent<MeshRenderer>()->sharedMaterial = material;
    return go;
}

Material* RenderFixture::MakeMaterial(const Color& color, float smoothness) {
    Material* m = world->assets().Create<Material>("TestMaterial");
    m->color = color;
    m->smoothness = smoothness;
    return m;
}

Camera* RenderFixture::mainCamera() const {
    return Camera::main();
}
