/*
 * Loads the furnished room and checks it twice: once as a scene, where products must be supported
 * and cabinets must not collide, and once as a picture. For the picture, a cabinet's mesh bounds
 * are projected to a screen rectangle, and the pixels inside are compared with the colour of its
 * material. The same measure then shows that a material change reaches the screen. Pixel checks
 * read the latest render, so every scene change needs a tick and a new render before measuring.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "app/DemoArrangement.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "core/Product.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

using StandardConfigurator::Product;

namespace {

// Rec. 709 weights; they add up to 1, so white gives 1.
float Luma(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class ArrangementRenderTest : public RenderFixture {
protected:
    DemoArrangement* Arrangement() { return world->FindObjectOfType<DemoArrangement>(); }

    // The cabinet's own meshes (carcass, plinth feet...), not what hangs on it.
    static Bounds OwnBounds(Product* p) {
        Bounds b;
        bool first = true;
        for (MeshRenderer* r : p->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
            // The first mesh sets the box and later ones widen it, so the default box never
            // becomes part of the union.
            if (first) b = r->bounds();
            else b.Encapsulate(r->bounds());
            first = false;
        }
        return b;
    }

    struct Hsv {
        float hue, saturation, luma;
    };
    // Hue is in degrees and stays 0 for greys, where the channels are too close to give one. The
    // third value is the luma, not the largest channel as in usual HSV.
    static Hsv ToHsv(const Color& c) {
        float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
        float h = 0;
        if (d > 1e-4f) {
            // Adding 6 before the remainder keeps hues just below red positive: (g - b) / d = -0.5
            // gives 5.5, so 330 degrees.
            if (mx == c.r) h = 60 * std::fmod((c.g - c.b) / d + 6, 6.0f);
            else if (mx == c.g) h = 60 * ((c.b - c.r) / d + 2);
            else h = 60 * ((c.r - c.g) / d + 4);
        }
        return {h, mx > 1e-4f ? d / mx : 0, Luma(c)};
    }

    // Share of the rectangle's pixels that look like `swatch` under the room's
    // light: for a colour its hue, for a neutral finish its lack of one, and a
    // brightness the light can plausibly make of it.
    float ShareOf(const Rect& r, const Color& swatch) const {
        Hsv want = ToHsv(swatch);
        bool neutral = want.saturation < 0.12f;
        // Clipped to the picture, because a projected box may reach past its edges and the loop
        // indexes pixels directly.
        int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
        int x1 = std::min(kWidth, static_cast<int>(r.xMax())), y1 = std::min(kHeight, static_cast<int>(r.yMax()));
        int hits = 0, total = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++total) {
                const uint8_t* px = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
                Hsv got = ToHsv(Color(px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1));
                // The 0.02 keeps the ratio finite for a black swatch and forgives small
                // differences there: against luma 0, a pixel of 0.01 gives 1.5 and passes, one of
                // 0.02 gives 2 and does not.
                float ratio = (got.luma + 0.02f) / (want.luma + 0.02f);
                if (ratio < 0.45f || ratio > 1.9f) continue;
                if (neutral) {
                    hits += got.saturation < 0.2f;
                } else {
                    float dh = std::fabs(got.hue - want.hue);
                    // Hue is a circle: 350 and 10 differ by 340 at first, which becomes 20.
                    dh = std::min(dh, 360 - dh);
                    // The warm light turns muted colours further than strong ones.
                    float tolerance = 20 + 15 * std::clamp(1 - want.saturation / 0.4f, 0.0f, 1.0f);
                    // The tolerance is 20 degrees from saturation 0.4 upwards and widens below it,
                    // to 27.5 at 0.2. The saturation test keeps greyish pixels out, since their
                    // hue means little.
                    hits += dh < tolerance && got.saturation > 0.4f * want.saturation;
                }
            }
        // A rectangle wholly off the picture has no pixels and counts as 0.
        return total ? static_cast<float>(hits) / total : 0;
    }
};

TEST_F(ArrangementRenderTest, RoomOpensFurnishedOnItsSurfacesAndSnapPoints) {
    ASSERT_TRUE(LoadRoom());
    DemoArrangement* arrangement = Arrangement();
    ASSERT_NE(arrangement, nullptr);
    std::vector<Product*> cabinets = arrangement->cabinets();
    ASSERT_GE(cabinets.size(), 8u);
    EXPECT_GT(arrangement->placedCount(), static_cast<int>(cabinets.size()) * 2);
    for (Product* p : Product::all) {
        // Every clone knows its template, and every product is carried by a surface or a point.
        if (!p->gameObject()->activeInHierarchy()) continue;
        EXPECT_NE(p->sourcePrefab.get(), nullptr) << p->gameObject()->name;
        // Both steps may be null: a product without a collider or surface must then have a
        // supporting product.
        bool onSurface = p->surfaceCollider() && p->surfaceCollider()->surface();
        EXPECT_TRUE(onSurface || p->GetSupportProduct()) << p->gameObject()->name;
    }
    for (Product* c : cabinets) {
        StandardConfigurator::SurfaceCollider* col = c->surfaceCollider();
        ASSERT_NE(col, nullptr);
        EXPECT_FALSE(col->CollidesWithAnything(true)) << c->gameObject()->name;
        // Floor-standing modules stand on the floor line or on their legs, never below it.
        EXPECT_GE(c->transform()->position().y, -1e-3f) << c->gameObject()->name;
    }
}

TEST_F(ArrangementRenderTest, EachCabinetShowsItsMaterialAndFollowsAChange) {
    ASSERT_TRUE(LoadRoom());
    world->Tick();
    DemoArrangement* arrangement = Arrangement();
    ASSERT_NE(arrangement, nullptr);
    ASSERT_TRUE(Render());
    Save("arrangement_640x360");

    SkarvoMaterial* red = SkarvoMaterial::GetFromID("80");
    ASSERT_NE(red, nullptr);
    SkarvoProduct* changed = nullptr;
    for (Product* p : arrangement->cabinets()) {
        auto* cabinet = dynamic_cast<SkarvoProduct*>(p);
        ASSERT_NE(cabinet, nullptr);
        SkarvoMaterial* material = cabinet->GetHMaterial();
        if (!material) continue;  // decoration
        Rect box = ProjectedRect(OwnBounds(cabinet), 0.05f);
        if (box.width < 4 || box.height < 4) continue;  // off screen or too far to judge
        float share = ShareOf(box, material->color);
        EXPECT_GT(share, 0.4f) << cabinet->gameObject()->name << " in " << material->id;
        // Takes the first cabinet that passed the checks above, is not red yet and can become red,
        // so the later comparison has a visible subject that really changes.
        if (!changed && material != red && cabinet->IsMaterialAvailable(red) && cabinet->GetKey() == "FLOOR_MODULE_70")
            changed = cabinet;
    }
    ASSERT_NE(changed, nullptr);

    // The rectangle is computed once and reused after the change, so both measurements cover the
    // same part of the picture.
    Rect box = ProjectedRect(OwnBounds(changed), 0.05f);
    float before = ShareOf(box, red->color);
    // Has to be taken before the next render, while pixels still holds the old picture.
    Color meanBefore = Mean(box);
    changed->ChangeMaterial(red, true);
    world->Tick();
    ASSERT_TRUE(Render());
    Save("arrangement_red_cabinet");
    EXPECT_LT(before, 0.05f);
    EXPECT_GT(ShareOf(box, red->color), 0.3f);
    Color meanAfter = Mean(box);
    // Red minus blue must grow by more than 0.1, which a mere change in brightness of a neutral
    // finish would not achieve.
    EXPECT_GT(meanAfter.r - meanAfter.b, meanBefore.r - meanBefore.b + 0.1f);
}

}  // namespace
