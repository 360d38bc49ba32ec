/*
 * Renders small worlds of cameras and boxes without OpenGL and checks the counts, the draw lists
 * and the pixels that result. The fixture selects the null backend, and its helpers add cameras
 * and boxes to a world that each test gets anew. Some tests run a whole frame through Graphics and
 * read its statistics or a target; others build a draw list directly from a camera's view. The
 * backend, the screen size and the active target are shared by the whole process. The signature
 * test at the end uses the real room content instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/render/Frustum.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/RenderView.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UICamera.h"
#include "platform/window/Screen.h"

namespace {

// The CPU side of rendering with the null backend: which renderers a camera
// draws, in which order cameras run, and what each one clears.
class RenderPipelineTest : public ::testing::Test {
protected:
    RenderPipelineTest() {
        Graphics::SetBackend(nullptr);
        Screen::Set(200, 100, 96);
    }
    // The rect is in fractions of the target, so the default covers all of it and (0.5, 0, 0.5, 1)
    // is the right half.
    Camera* AddCamera(const std::string& name, float depth, Color background, Rect rect = {0, 0, 1, 1}) {
        Camera* c = world.CreateGameObject(name)->AddComponent<Camera>();
        c->depth = depth;
        c->backgroundColor = background;
        c->rect = rect;
        return c;
    }
    // The layer is a bit number in a camera's culling mask. With no material given, the box is
    // drawn with the builder's default one.
    MeshRenderer* AddBox(const std::string& name, Vector3 at, Material* material = nullptr, int layer = 0) {
        GameObject* go = world.CreateGameObject(name);
        go->layer = layer;
        go->transform()->SetPosition(at);
        go->AddComponent<ProceduralMesh>();
        auto* r = go->AddComponent<MeshRenderer>();
        r->sharedMaterial = material;
        return r;
    }
    // The width has to be that of the target the bytes were read from. In a target 100 wide, pixel
    // (10, 25) starts at byte (25 * 100 + 10) * 4 = 10040.
    static Color PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return Color::FromBytes(p[0], p[1], p[2], p[3]);
    }
    World world;
};

TEST_F(RenderPipelineTest, CamerasDrawOnlyWhatTheirMaskAndFrustumLetThrough) {
    Camera* cam = AddCamera("Main", 0, Color::black());
    // Clears bit 5, so the box on layer 5 is dropped before it is even counted as considered.
    cam->cullingMask = ~(1u << 5);
    AddBox("InFront", {0, 0, 5});
    AddBox("Behind", {0, 0, -5});
    AddBox("FarLeft", {-40, 0, 5});
    AddBox("OtherLayer", {0, 0, 6}, nullptr, 5);
    AddBox("Disabled", {0, 0, 7})->SetEnabled(false);
    AddBox("Inactive", {0, 0, 8})->gameObject()->SetActive(false);

    Graphics::RenderFrame();
    const RenderStats& s = Graphics::stats();
    EXPECT_EQ(s.cameras, 1);
    EXPECT_EQ(s.renderersConsidered, 3);  // in front, behind, far left
    EXPECT_EQ(s.renderersCulled, 2);
    EXPECT_EQ(s.drawCalls, 1);
    // The one box left has six faces of two triangles.
    EXPECT_EQ(s.triangles, 12);

    // Shadow casters are listed whether the camera sees them or not.
    RenderView view = Graphics::MakeView(*cam, 200, 100);
    DrawList list;
    RenderStats stats;
    DrawListBuilder::Build(world, Frustum(view.projection * view.view), cam->cullingMask, view.position, list, stats);
    ASSERT_EQ(list.opaque.size(), 1u);
    EXPECT_EQ(list.opaque[0].bounds.center, Vector3(0, 0, 5));
    // The same three boxes that were considered above: a box behind the camera can still throw a
    // shadow into view. The masked, disabled and inactive ones are missing here too.
    EXPECT_EQ(list.shadowCasters.size(), 3u);
    EXPECT_TRUE(list.hasSceneBounds);
    // Compared by address, so DefaultMaterial has to hand out the same object on each call.
    EXPECT_EQ(list.opaque[0].material, &DrawListBuilder::DefaultMaterial());
}

TEST_F(RenderPipelineTest, BlendedItemsComeAfterOpaqueOnesFarthestFirst) {
    AddCamera("Main", 0, Color::black());
    Material* glass = world.assets().Create<Material>("Glass");
    glass->shader = "Transparent";
    AddBox("NearOpaque", {0, 0, 4});
    AddBox("FarOpaque", {0, 0, 9});
    // The near glass is added first, so the order expected below cannot come from the order of
    // creation.
    AddBox("NearGlass", {0, 0, 3}, glass);
    AddBox("FarGlass", {0, 0, 8}, glass);
    Camera* cam = Camera::main();
    RenderView view = Graphics::MakeView(*cam, 200, 100);
    DrawList list;
    RenderStats stats;
    // The mask with all bits set lets every layer through, so the lists depend on position and
    // material alone.
    DrawListBuilder::Build(world, Frustum(view.projection * view.view), ~0u, view.position, list, stats);
    ASSERT_EQ(list.opaque.size(), 2u);
    ASSERT_EQ(list.transparent.size(), 2u);
    EXPECT_LT(list.opaque[0].distance, list.opaque[1].distance);
    EXPECT_GT(list.transparent[0].distance, list.transparent[1].distance);
    EXPECT_EQ(list.shadowCasters.size(), 2u);  // glass casts none
}

TEST_F(RenderPipelineTest, CamerasRunInDepthOrderInsideTheirViewports) {
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
    struct Case {
        float fullDepth, rightDepth, overlayDepth;
        Color left, right;
    };
    const Case cases[] = {
        {0, 1, 2, red, blue},   // the right half draws over the full view
        {1, 0, 2, red, red},    // the full view draws last and covers it
        {0, 1, -1, red, blue},  // a camera that keeps colour changes nothing
    };
    for (const Case& c : cases) {
        Camera* full = AddCamera("Full", c.fullDepth, red);
        Camera* right = AddCamera("Right", c.rightDepth, blue, Rect(0.5f, 0, 0.5f, 1));
        Camera* overlay = AddCamera("Overlay", c.overlayDepth, green);
        // Without this, the overlay would clear the whole target to green in the cases where it
        // runs last.
        overlay->clearColor = false;
        // The right half starts at x = 50, so the pixels read at x = 10 and x = 90 lie well inside
        // either half.
        RenderTarget target(100, 50);
        Graphics::RenderFrame(&target);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(target.ReadPixels(rgba));
        EXPECT_EQ(PixelAt(rgba, 100, 10, 25), c.left) << c.fullDepth << "/" << c.rightDepth;
        EXPECT_EQ(PixelAt(rgba, 100, 90, 25), c.right) << c.fullDepth << "/" << c.rightDepth;
        EXPECT_EQ(Graphics::stats().cameras, 3);
        // The world lives on through the loop; cameras left over would draw in the next case and
        // raise its count above 3.
        for (Camera* cam : {full, right, overlay})
            world.DestroyImmediate(cam->gameObject());
    }
}

TEST_F(RenderPipelineTest, TargetsDisabledCamerasAndWidgetCameras) {
    Camera* main = AddCamera("Main", 0, Color(1, 0, 0, 1));
    Camera* mirror = AddCamera("Mirror", 1, Color(0, 0, 1, 1));
    RenderTarget mirrorImage(20, 10);
    // A camera with its own target draws there, even when RenderFrame is given another one.
    mirror->targetTexture = &mirrorImage;
    Camera* widgets = AddCamera("Widgets", 2, Color(0, 1, 0, 1));
    // This component keeps the camera out of the frame. At depth 2 its green would otherwise have
    // covered the red of the main camera.
    widgets->gameObject()->AddComponent<UICamera>();

    RenderTarget frame(40, 20);
    Graphics::RenderFrame(&frame);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(frame.ReadPixels(rgba));
    EXPECT_EQ(PixelAt(rgba, 40, 5, 5), Color(1, 0, 0, 1));  // neither the mirror nor the widget camera drew here
    ASSERT_TRUE(mirrorImage.ReadPixels(rgba));
    EXPECT_EQ(PixelAt(rgba, 20, 5, 5), Color(0, 0, 1, 1));
    EXPECT_EQ(Graphics::stats().cameras, 2);

    // A disabled camera is left out of frames but still renders on request.
    main->SetEnabled(false);
    RenderTarget once(8, 8);
    EXPECT_FALSE(once.ReadPixels(rgba));  // nothing rendered into it yet
    main->targetTexture = &once;
    main->Render();
    ASSERT_TRUE(once.ReadPixels(rgba));
    EXPECT_EQ(PixelAt(rgba, 8, 3, 3), Color(1, 0, 0, 1));
    // The camera belongs to the fixture's world and outlives this local target, so the pointer is
    // dropped here.
    main->targetTexture = nullptr;
}

TEST_F(RenderPipelineTest, TextureReadsTheActiveTargetIntoItsOwnFormat) {
    AddCamera("Main", 0, Color::FromBytes(10, 200, 30));
    RenderTarget target(16, 8);
    Graphics::RenderFrame(&target);
    // The target is read as four bytes per pixel and this texture keeps three, so the copy has to
    // drop alpha: 16 * 8 * 3 = 384 bytes.
    Texture2D shot(16, 8, TextureFormat::RGB24);
    // The active target is the source ReadPixels copies from. It is shared state, so it is set
    // back to null after each use.
    RenderTarget::SetActive(&target);
    ASSERT_TRUE(shot.ReadPixels(Rect(0, 0, 16, 8), 0, 0));
    RenderTarget::SetActive(nullptr);
    EXPECT_EQ(shot.pixels().size(), 16u * 8 * 3);
    // The last pixel of the last row, which is right only if the whole rectangle was copied.
    EXPECT_EQ(shot.GetPixel(15, 7), Color::FromBytes(10, 200, 30));
    // A rectangle leaving the source reads nothing.
    RenderTarget::SetActive(&target);
    // Starting at 8 with a width of 16 ends at 24, past the target's 16 columns.
    EXPECT_FALSE(shot.ReadPixels(Rect(8, 0, 16, 8), 0, 0));
    RenderTarget::SetActive(nullptr);
}

}  // namespace

namespace {

// The window draws only when its signature changes: an idle room keeps it,
// a moved product or a highlight changes it.
TEST(FrameSignatureTest, StaysWhileNothingChangesAndMovesWithTheRoom) {
    Log::SetEcho(false);
    Screen::Set(640, 360, 96);
    World world(std::string(SKARVO_SOURCE_DIR) + "/content");
    std::string error;
    ASSERT_TRUE(world.LoadScene("room/room.json", &error)) << error;
    // A few steps run before the signature is taken, so changes that belong to the first frames
    // after loading do not count as movement.
    for (int i = 0; i < 4; ++i)
        world.Tick(1.0f / 60);
    uint64_t idle = Graphics::FrameSignature();
    for (int i = 0; i < 3; ++i) {
        world.Tick(1.0f / 60);
        EXPECT_EQ(Graphics::FrameSignature(), idle) << "frame " << i;
    }
    MeshRenderer* r = world.FindObjectsOfType<MeshRenderer>().back();
    r->highlight = Color(0, 0, 1, 0.3f);
    EXPECT_NE(Graphics::FrameSignature(), idle);
    // Going back to no highlight must give the old signature again, so it has to follow from the
    // state of the scene and not from a count of changes.
    r->highlight = Color(0, 0, 0, 0);
    EXPECT_EQ(Graphics::FrameSignature(), idle);
    r->transform()->SetPosition(r->transform()->position() + Vector3(0.1f, 0, 0));
    EXPECT_NE(Graphics::FrameSignature(), idle);
    Log::SetEcho(true);
}

}  // namespace
