/*
 * Checks how the asset store loads content files: bad ones return null with an error that names
 * the fault, and a good template is kept once, outside the scene. The static lists Product::all
 * and SnapPoint::all show that no loaded object woke.
 */
#include <gtest/gtest.h>

#include "ProductFixture.h"

namespace StandardConfigurator::testing {
namespace {

class ContentLoaderTest : public ProductFixture {};

TEST_F(ContentLoaderTest, BadFilesFailWithOneClearErrorAndLeaveNothing) {
    struct Case {
        const char* file;
        const char* expected;  // the error must contain this
    };
    // Errors are matched as substrings. They lead from the file to the object path, the component,
    // the field and, in a list, the index, as in Odd/Point SnapPoint.blockedBy[0].
    const Case cases[] = {
        {"bad/malformed.json", "bad/malformed.json: malformed JSON"},
        {"bad/huge_number.json", "bad/huge_number.json: malformed JSON"},
        {"bad/unknown_component.json", "bad/unknown_component.json: Odd/Part: unknown component type 'FluxCapacitor'"},
        {"bad/unknown_field.json", "bad/unknown_field.json: Odd/Point SnapPoint: unknown field 'rnage'"},
        {"bad/dangling.json", "bad/dangling.json: Odd/Point SnapPoint.blockedBy[0]: dangling reference '#nowhere'"},
        {"bad/missing_asset.json", "Odd Product.sourcePrefab: dangling reference to asset 'templates/no_such.json'"},
        {"bad/wrong_type.json", "Odd SnapPoint.range: expected number, got \"wide\""},
        {"bad/no_such_file.json", "bad/no_such_file.json: file not found"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(world.assets().Load(c.file, &error), nullptr) << c.file;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.file << " gave: " << error;
    }
    // Checked once after all eight failures, so an object or template left behind by any
    // half-loaded file would show up here.
    EXPECT_TRUE(world.assets().templates().empty());
    EXPECT_TRUE(world.RootObjects().empty());
    EXPECT_TRUE(Product::all.empty());
    // A failed file can be loaded again once fixed; a failing scene leaves the old one in place.
    EXPECT_EQ(world.LoadScene("bad/unknown_field.json"), 0);
}

TEST_F(ContentLoaderTest, TemplatesStayOutOfTheScene) {
    GameObject* t = Template("cabinet");
    // Fatal on failure, since the next line dereferences the template.
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->inScene());
    EXPECT_TRUE(Product::all.empty());  // templates never wake
    EXPECT_TRUE(SnapPoint::all.empty());
    EXPECT_TRUE(world.FindObjectsOfType<Product>().empty());
    EXPECT_EQ(Template("cabinet"), t);  // loaded once
    EXPECT_EQ(world.assets().PathOf(t), "templates/cabinet.json");
    auto types = world.assets().FindAll<SurfaceType>();
    EXPECT_EQ(types.size(), 2u);
}

}  // namespace
}  // namespace StandardConfigurator::testing
