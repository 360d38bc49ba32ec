/*
 * Checks materials in three ways: values set by property name on a bare Material, the private copy
 * a MeshRenderer makes on request, and textures and materials found through the content folder.
 * The fixture's world provides the asset store and game objects where a test needs them; the
 * property tests use plain Materials on the stack. Several tests depend on the order of calls,
 * because asking for a renderer's material or a texture's width changes state: the first makes a
 * copy, the second makes or loads the pixels.
 */
#include <gtest/gtest.h>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace {

class MaterialTest : public ::testing::Test {
protected:
    MaterialTest() : world(std::string(SKARVO_SOURCE_DIR) + "/content") {}
    World world;
};

// Some names are backed by a member (_Color by color, _Metallic by metallic), others are kept in
// lists such as colors. Both kinds must read back through the same getters.
TEST_F(MaterialTest, NamedPropertiesReachTheFieldsAndTheLists) {
    Material m;
    Texture2D tex;
    m.SetColor("_Color", Color(1, 0, 0));
    m.SetColor("_EmissionColor", Color(0, 0, 1));
    m.SetColor("_TintColor", Color(0, 1, 0));
    m.SetTexture("_MainTex", &tex);
    m.SetTextureScale("_MainTex", {2, 3});
    m.SetTexture("_OcclusionMap", &tex);
    // _Glossiness and _Smoothness are two names for one field: the 0.8 written here is read back
    // below under the other name.
    m.SetFloat("_Glossiness", 0.8f);
    m.SetFloat("_Metallic", 1);
    m.SetFloat("_OcclusionStrength", 0.5f);
    EXPECT_EQ(m.color, Color(1, 0, 0));
    EXPECT_EQ(m.emission, Color(0, 0, 1));
    EXPECT_EQ(m.mainTexture.get(), &tex);
    EXPECT_EQ(m.mainTextureScale, Vector2(2, 3));
    EXPECT_FLOAT_EQ(m.smoothness, 0.8f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Smoothness"), 0.8f);
    EXPECT_FLOAT_EQ(m.metallic, 1);
    EXPECT_EQ(m.GetColor("_TintColor"), Color(0, 1, 0));
    EXPECT_EQ(m.GetTexture("_OcclusionMap"), &tex);
    EXPECT_FLOAT_EQ(m.GetFloat("_OcclusionStrength"), 0.5f);
    // HasProperty tells a missing entry from a set one. The getters cannot for colours, since an
    // unknown name gives black, which is also a valid colour.
    EXPECT_TRUE(m.HasProperty("_OcclusionMap"));
    EXPECT_FALSE(m.HasProperty("_BumpMap"));
    EXPECT_EQ(m.GetTexture("_BumpMap"), nullptr);
    EXPECT_EQ(m.GetColor("_Unknown"), Color::black());
    m.SetColor("_TintColor", Color(1, 1, 1));  // replaces, does not add
    // Of the three colour names set here only _TintColor is in the list; _Color and _EmissionColor
    // went to members. An append would make this 2.
    EXPECT_EQ(m.colors.size(), 1u);
}

TEST_F(MaterialTest, PropertyCopyOverwritesTheOcclusionMapUntilItIsSetBack) {
    // The way material code keeps each mesh's own baked occlusion.
    Texture2D ownAO, otherAO, wood;
    Material product;
    product.shader = "Standard";
    product.SetTexture("_OcclusionMap", &ownAO);
    Material oak;
    oak.shader = "Transparent";
    oak.color = Color(0.8f, 0.6f, 0.4f);
    oak.SetTexture("_MainTex", &wood);
    oak.SetTexture("_OcclusionMap", &otherAO);

    // The shader is assigned by hand because the property copy leaves it alone.
    product.shader = oak.shader;
    product.CopyPropertiesFromMaterial(oak);
    EXPECT_EQ(product.GetTexture("_OcclusionMap"), &otherAO);
    EXPECT_EQ(product.mainTexture.get(), &wood);
    EXPECT_EQ(product.color, oak.color);
    // This has to follow the copy. Set before it, ownAO would be overwritten by oak's otherAO.
    product.SetTexture("_OcclusionMap", &ownAO);
    EXPECT_EQ(product.GetTexture("_OcclusionMap"), &ownAO);
    EXPECT_EQ(oak.GetTexture("_OcclusionMap"), &otherAO);  // the source is untouched

    // A source without the property leaves none behind either.
    Material plain;
    // The copy replaces the whole set and does not merge: plain has no occlusion map, so the one
    // just set back disappears.
    product.CopyPropertiesFromMaterial(plain);
    EXPECT_EQ(product.GetTexture("_OcclusionMap"), nullptr);
    EXPECT_EQ(product.shader, "Transparent");  // the shader is not a property
}

// Two renderers share one material, so a change made through one must show neither in the other
// nor in the shared asset.
TEST_F(MaterialTest, RenderersWriteToTheirOwnCopyOnly) {
    Material* lacquer = world.assets().Create<Material>("Lacquer");
    lacquer->color = Color(0.9f, 0.9f, 0.9f);
    lacquer->shader = "Standard";
    GameObject* a = world.CreateGameObject("A");
    auto* ra = a->AddComponent<MeshRenderer>();
    ra->sharedMaterial = lacquer;
    auto* rb = world.CreateGameObject("B")->AddComponent<MeshRenderer>();
    rb->sharedMaterial = lacquer;

    // Asked before material() is called: until then the renderer draws the shared material itself.
    EXPECT_EQ(ra->drawnMaterial(), lacquer);
    // The first call makes the copy and later calls return it. sharedMaterial keeps pointing at
    // the original, while drawnMaterial switches to the copy.
    Material* own = ra->material();
    EXPECT_NE(own, lacquer);
    EXPECT_EQ(own, ra->material());  // made once
    EXPECT_EQ(own->name, "Lacquer (Instance)");
    own->SetColor("_Color", Color(1, 0, 0));
    EXPECT_EQ(ra->drawnMaterial(), own);
    EXPECT_EQ(lacquer->color, Color(0.9f, 0.9f, 0.9f));
    EXPECT_EQ(rb->drawnMaterial(), lacquer);
    EXPECT_EQ(ra->sharedMaterial.get(), lacquer);

    // A clone starts from the shared material, without a copy of its own.
    GameObject* clone = world.Instantiate(a);
    // At this point ra draws its red copy, so a clone that took over that copy would fail both
    // checks below.
    auto* rc = clone->GetComponent<MeshRenderer>();
    EXPECT_FALSE(rc->hasPrivateMaterial());
    EXPECT_EQ(rc->drawnMaterial(), lacquer);

    // Replacing the shared material drops the copy.
    Material* oak = world.assets().Create<Material>("Oak");
    // ra still has its red copy here, which would go on being drawn in place of oak if the setter
    // kept it.
    ra->SetSharedMaterial(oak);
    EXPECT_FALSE(ra->hasPrivateMaterial());
    EXPECT_EQ(ra->drawnMaterial(), oak);
    // Without any material the copy is a default one.
    auto* bare = world.CreateGameObject("Bare")->AddComponent<MeshRenderer>();
    EXPECT_EQ(bare->material()->shader, "Standard");
}

TEST_F(MaterialTest, MainTexturePathLoadsOncePerFileAndStaysInsideContent) {
    Material a, b;
    a.mainTexturePath = b.mainTexturePath = "room/no-such-picture.png";
    Texture2D* t = a.GetTexture("_MainTex");
    // A path whose file does not exist still gives a texture, so the caller gets something to draw
    // and no null.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, b.GetTexture("_MainTex"));  // one texture per file
    EXPECT_EQ(t->width(), 1);                // missing: a grey stand-in
    Texture2D own;
    a.SetTexture("_MainTex", &own);          // an explicit texture wins
    EXPECT_EQ(a.GetTexture("_MainTex"), &own);
    // An explicit null counts as a choice too: the getter returns null and does not go back to the
    // texture of the path.
    a.SetTexture("_MainTex", nullptr);
    EXPECT_EQ(a.GetTexture("_MainTex"), nullptr);

    Texture2D escape;
    // The path climbs out of the content folder. Asking for the width is what triggers the load,
    // and the result has the same 1 pixel width as a missing file.
    escape.file = "../../etc/passwd";
    EXPECT_EQ(escape.width(), 1);  // refused, not read
}

TEST_F(MaterialTest, AuthoredMaterialsLoadWithTheirTextures) {
    std::string error;
    auto* oak = world.assets().LoadAs<Material>("room/materials/oak_natural.json", &error);
    ASSERT_NE(oak, nullptr) << error;
    ASSERT_NE(oak->mainTexture.get(), nullptr);
    Texture2D* grain = oak->mainTexture.get();
    // Must be checked before width(), because that call makes the pattern and turns isLoaded()
    // true.
    EXPECT_FALSE(grain->isLoaded());  // patterns are made on first use
    EXPECT_EQ(grain->width(), grain->procedural.size);
    EXPECT_TRUE(grain->isLoaded());
    auto* glass = world.assets().LoadAs<Material>("room/materials/glass.json", &error);
    ASSERT_NE(glass, nullptr) << error;
    EXPECT_TRUE(glass->isTransparent());
    EXPECT_TRUE(glass->doubleSided);
}

}  // namespace
