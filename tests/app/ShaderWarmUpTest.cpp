#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "RenderFixture.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/ObjectPicture.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/ShaderWarmUp.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/AssetStore.h"
#include "platform/system/Log.h"

namespace {

using Look = ShaderWarmUp::Look;

class ShaderWarmUpTest : public RenderFixture {
protected:
    GLRenderBackend& backend() { return static_cast<GLRenderBackend&>(Graphics::backend()); }

    // The window's two kinds of frames at the low quality a software rasteriser gets, small.
    std::vector<ShaderWarmUp::Frame> Frames() {
        std::vector<ShaderWarmUp::Frame> frames;
        RenderQuality q = RenderQuality::For(RenderQuality::Level::Low);
        for (const RenderQuality::Frame* f : {&q.moving, &q.still}) {
            ShaderWarmUp::Frame frame;
            frame.options.Apply(*f);
            frame.options.shadowMapSize = 256;
            frame.width = 160;
            frame.height = 90;
            Graphics::GatherLighting(*world, frame.lighting);
            frames.push_back(frame);
        }
        ShaderWarmUp::Frame picture = frames.back();
        picture.picture = true;
        picture.width = picture.height = 64;
        picture.lighting = ObjectPicture::Lighting();
        frames.push_back(picture);
        return frames;
    }

    // Waits (bounded) for the warm-up to draw everything.
    static bool WaitDone(const ShaderWarmUp& warmUp) {
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);
             std::chrono::steady_clock::now() < until;) {
            if (warmUp.done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

// Which shaders the room needs is read from the materials without making a
// single picture (patterns are drawn when first used), and surfaces that
// sample alike count once: a surface without a picture samples its stand-in
// like a repeated, filtered pattern.
TEST_F(ShaderWarmUpTest, LooksComeFromTheMaterialsWithoutMakingPictures) {
    ASSERT_TRUE(LoadRoom());
    std::vector<Look> looks = ShaderWarmUp::LooksOf(*world);
    for (Texture2D* t : world->assets().FindAll<Texture2D>())
        EXPECT_FALSE(t->isLoaded() && !t->procedural.kind.empty()) << t->name << " was made";
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(std::set<Look>(looks.begin(), looks.end()).size(), looks.size());

    Material plain, patterned, clamped, glass;
    Texture2D pattern(256, 256), picture(512, 300);
    picture.repeat = false;
    patterned.mainTexture = &pattern;
    clamped.mainTexture = &picture;
    glass.shader = "Transparent";
    EXPECT_EQ(ShaderWarmUp::LookOf(plain), ShaderWarmUp::LookOf(patterned));
    EXPECT_NE(ShaderWarmUp::LookOf(plain), ShaderWarmUp::LookOf(clamped));
    EXPECT_FALSE(ShaderWarmUp::LookOf(clamped).main.powerOfTwoHeight);
    EXPECT_TRUE(ShaderWarmUp::LookOf(glass).transparent);
    // Every opaque look of the room comes with the occlusion map of a product too.
    std::set<ShaderWarmUp::TextureState> occlusions;
    for (const Look& l : looks)
        occlusions.insert(l.occlusion);
    for (const Look& l : looks) {
        if (l.transparent) continue;
        for (const ShaderWarmUp::TextureState& o : occlusions) {
            Look paired = l;
            paired.occlusion = o;
            EXPECT_NE(std::find(looks.begin(), looks.end(), paired), looks.end());
        }
    }
}

// The frames are drawn with the backend and context handed to the thread, which
// logs nothing (the log's listeners are the main thread's) and leaves the
// backend as it found it, drawing for the main thread afterwards.
TEST_F(ShaderWarmUpTest, DrawsEveryLookOnItsThreadWithTheLentContext) {
    ASSERT_TRUE(LoadRoom());
    const std::thread::id main = std::this_thread::get_id();
    std::mutex m;
    int foreignLines = 0;
    const int listener = Log::AddListener([&](Log::Level, const std::string&, const Object*) {
        std::lock_guard<std::mutex> lock(m);
        foreignLines += std::this_thread::get_id() != main;
    });
    const GLRenderBackend::Options before = backend().options;
    std::vector<Look> looks = ShaderWarmUp::LooksOf(*world);
    context->Release();
    bool tookOnItsThread = false;
    ShaderWarmUp warmUp;
    warmUp.Start(
        backend(),
        [&] {
            tookOnItsThread = std::this_thread::get_id() != main;
            return context->MakeCurrent();
        },
        [&] { context->Release(); }, Frames(), looks);
    ASSERT_TRUE(WaitDone(warmUp)) << warmUp.framesDrawn() << " of " << warmUp.framesTotal();
    warmUp.Stop();
    Log::RemoveListener(listener);
    ASSERT_TRUE(context->MakeCurrent());

    EXPECT_TRUE(tookOnItsThread);
    EXPECT_EQ(warmUp.framesTotal(), static_cast<int>(looks.size() * 3));
    EXPECT_EQ(warmUp.framesDrawn(), warmUp.framesTotal());
    EXPECT_EQ(foreignLines, 0);
    EXPECT_EQ(backend().options.samples, before.samples);
    EXPECT_EQ(backend().options.renderScale, before.renderScale);
    EXPECT_FALSE(backend().options.quiet);
    ASSERT_TRUE(Render());
    EXPECT_GT(Mean(Rect(0, 0, static_cast<float>(width), static_cast<float>(height))).r, 0.05f);
}

// Without a context on its thread nothing is drawn, and the start-up flow is not held up.
TEST_F(ShaderWarmUpTest, AContextThatCannotBeTakenEndsTheWarmUpAtOnce) {
    ASSERT_TRUE(LoadRoom());
    bool given = false;
    ShaderWarmUp warmUp;
    warmUp.Start(
        backend(), [] { return false; }, [&] { given = true; }, Frames(), ShaderWarmUp::LooksOf(*world));
    ASSERT_TRUE(WaitDone(warmUp));
    warmUp.Stop();
    EXPECT_FALSE(given);
    EXPECT_FLOAT_EQ(warmUp.progress(), 1);
    ASSERT_TRUE(Render());
}

}  // namespace
