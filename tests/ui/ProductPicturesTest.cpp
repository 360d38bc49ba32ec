/*
 * Checks that a product picture is rendered once, then served from memory or from a PNG on disk,
 * and that another material or a changed template gets a picture of its own. Every test starts
 * with an empty cache folder that the environment variable points to, and needs a headless OpenGL
 * context, a render backend and a world, made in that order and taken down in reverse. Pictures
 * are judged by their pixels: the first pixel stands for the background, and what differs clearly
 * from it counts as product. Render and cache counts are compared with a reading taken beforehand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/UIImage.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "ui/ProductPictures.h"

namespace fs = std::filesystem;

namespace {

// A throwaway cache folder and a headless renderer (skipped where there is none).
class ProductPicturesTest : public ::testing::Test {
protected:
    // A skip leaves this method at once with the later members still null; TearDown runs all the
    // same and has to cope with that.
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        cache = fs::temp_directory_path() / ("skarvo-pictures-" + std::to_string(::getpid()));
        fs::remove_all(cache);
        ::setenv("SKARVO_CACHE_DIR", cache.c_str(), 1);
        std::string error;
        // The context comes before the backend, whose OpenGL calls need a current one.
        context = HeadlessContext::Create(error);
        if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
        auto backend = GLRenderBackend::Create(error);
        if (!backend) GTEST_SKIP() << "OpenGL backend unavailable: " << error;
        Graphics::SetBackend(std::move(backend));
        world = std::make_unique<World>(SKARVO_SOURCE_DIR "/content");
    }
    void TearDown() override {
        // The world goes while the backend is still set, and the context last, since OpenGL
        // objects can only be released while their context exists.
        world.reset();
        Graphics::SetBackend(nullptr);
        context.reset();
        ::unsetenv("SKARVO_CACHE_DIR");
        fs::remove_all(cache);
    }

    fs::path cache;
    std::unique_ptr<HeadlessContext> context;
    std::unique_ptr<World> world;
};

// Share of pixels that differ clearly from the corner pixel (the background).
double Covered(const UIImage& image) {
    const uint8_t* bg = image.pixels.data();
    int differing = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        // Red, green and blue differences are added, alpha is left out. Against a background of
        // 240, 240, 240 a pixel of 230, 230, 230 gives 30 and is not counted; 229, 230, 230 gives
        // 31 and is.
        int d = std::abs(image.pixels[i] - bg[0]) + std::abs(image.pixels[i + 1] - bg[1]) +
                std::abs(image.pixels[i + 2] - bg[2]);
        if (d > 30) ++differing;
    }
    return static_cast<double>(differing) / (image.width * image.height);
}

TEST_F(ProductPicturesTest, RendersTheTemplateOnceAndThenServesItFromTheCache) {
    SkarvoProduct* module = CatalogueServices::FindProduct("FLOOR_MODULE_70");
    ASSERT_NE(module, nullptr);
    // The counts belong to the class, not to this test, so only the difference from here on is
    // checked.
    const ProductPictures::Counts before = ProductPictures::counts();

    std::shared_ptr<const UIImage> first = ProductPictures::Get(module);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, ProductPictures::kSize);
    // The cabinet fills a good part of the picture and leaves a border of background.
    EXPECT_GT(Covered(*first), 0.1);
    EXPECT_LT(Covered(*first), 0.9);
    EXPECT_EQ(ProductPictures::counts().rendered, before.rendered + 1);
    int files = 0;
    for (const auto& e : fs::directory_iterator(cache / "product-pictures"))
        files += e.path().extension() == ".png";
    EXPECT_EQ(files, 1);

    // The same pointer, not just equal pixels: the picture is shared, not decoded or rendered
    // again.
    EXPECT_EQ(ProductPictures::Get(module), first);
    EXPECT_EQ(ProductPictures::counts().fromMemory, before.fromMemory + 1);

    // A new run finds the file instead of rendering again.
    ProductPictures::ClearMemory();
    std::shared_ptr<const UIImage> stored = ProductPictures::Get(module);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(ProductPictures::counts().fromDisk, before.fromDisk + 1);
    EXPECT_EQ(ProductPictures::counts().rendered, before.rendered + 1);
    // PNG is lossless, so the picture read back must match byte for byte.
    EXPECT_EQ(stored->pixels, first->pixels);
}

// Mean colour of the pixels away from the background.
Color ProductColour(const UIImage& image) {
    const uint8_t* bg = image.pixels.data();
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        int d = std::abs(image.pixels[i] - bg[0]) + std::abs(image.pixels[i + 1] - bg[1]) +
                std::abs(image.pixels[i + 2] - bg[2]);
        // The same limit as in Covered, so both agree on which pixels are product.
        if (d <= 30) continue;
        for (int c = 0; c < 3; ++c)
            sum[c] += image.pixels[i + c] / 255.0;
        ++n;
    }
    // A picture with nothing but background gives transparent black instead of a division by zero.
    return n ? Color(sum[0] / n, sum[1] / n, sum[2] / n, 1) : Color(0, 0, 0, 0);
}

// The plain mean of the three channels, alpha left out: 0.2, 0.4, 0.6 gives 0.4.
float Brightness(const Color& c) {
    return (c.r + c.g + c.b) / 3;
}

TEST_F(ProductPicturesTest, APictureInAnotherOfferedMaterialShowsThatMaterial) {
    SkarvoProduct* module = CatalogueServices::FindProduct("FLOOR_MODULE_70");
    ASSERT_NE(module, nullptr);
    std::vector<SkarvoMaterial*> offered = module->GetAvailableMaterials();
    ASSERT_GT(offered.size(), 1u);
    SkarvoMaterial* dark = offered.front();
    // Finds the darkest material on offer; of two equally dark ones the earlier stays.
    for (SkarvoMaterial* m : offered)
        if (Brightness(m->color) < Brightness(dark->color)) dark = m;
    std::shared_ptr<const UIImage> plain = ProductPictures::Get(module);
    std::shared_ptr<const UIImage> inDark = ProductPictures::Get(module, ProductPictures::kSize, dark);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(inDark, nullptr);
    EXPECT_NE(plain, inDark);
    // The margin of 0.1 on a scale of 0 to 1 keeps small differences in shading from passing as
    // another material.
    EXPECT_LT(Brightness(ProductColour(*inDark)), Brightness(ProductColour(*plain)) - 0.1f)
        << dark->GetKey() << " looks no darker than the start material";
    // Stored apart, and found again by the same material.
    int files = 0;
    for (const auto& e : fs::directory_iterator(cache / "product-pictures"))
        files += e.path().extension() == ".png";
    EXPECT_EQ(files, 2);
    EXPECT_EQ(ProductPictures::Get(module, ProductPictures::kSize, dark), inDark);
}

TEST_F(ProductPicturesTest, AChangedTemplateFileGetsANewCacheName) {
    const fs::path file = cache / "template.json";
    fs::create_directories(cache);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // CachePath looks at the file.
    std::ofstream(file) << R"({"name": "A"})";
    const std::string a = ProductPictures::CachePath(file.string(), 64);
    // The new text is as long as the old one, so a name made from path and file size alone would
    // not change.
    std::ofstream(file) << R"({"name": "B"})";
    const std::string b = ProductPictures::CachePath(file.string(), 64);
    EXPECT_NE(a, b);
    EXPECT_EQ(ProductPictures::CachePath(file.string(), 64), b);
    EXPECT_NE(ProductPictures::CachePath(file.string(), 128), b);
    // A template that cannot be read has no cache name, shown by an empty path.
    EXPECT_EQ(ProductPictures::CachePath((cache / "missing.json").string(), 64), "");
}

}  // namespace
