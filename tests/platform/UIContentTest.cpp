/*
 * Loads UI authored as JSON into a World and checks that it behaves like UI built in code. Each
 * test gets its own scratch folder with an atlas and a window scene, and the World uses that
 * folder as its content root. A click on the window's button travels from simulated mouse input
 * through the button's authored call to the caption's text, and from there into the draw list. The
 * copy test runs the same call on an instantiated window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/input/Input.h"
#include "platform/render/UIDrawList.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TypeInfo.h"
#include "platform/scene/World.h"
#include "platform/ui/UIAtlas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITable.h"
#include "platform/ui/UIWidget.h"

namespace {

namespace fs = std::filesystem;

// Widgets authored as content: an atlas asset and a window with a button
// whose click sets a label's text through an authored call.
class UIContentTest : public ::testing::Test {
protected:
    // The JSON files are written while dir is being initialised, so they are already in place when
    // world is built on the folder.
    UIContentTest() : dir(MakeDir()), world(dir.string()) {}
    // The body runs before the members are destroyed, so the folder is gone by the time world is
    // torn down.
    ~UIContentTest() override { fs::remove_all(dir); }

    // Static because it runs before the fixture's members exist. The process id keeps parallel
    // test runs apart and the counter keeps fixtures within one process apart: the second fixture
    // of process 4711 gets a name ending in 4711-2.
    static fs::path MakeDir() {
        static int made = 0;
        fs::path d = fs::temp_directory_path() /
                     ("skarvo-ui-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        fs::create_directories(d);
        Write(d / "atlas.json", R"({"type": "UIAtlas", "name": "icons", "texturePath": "icons.png",
            "textureWidth": 64, "textureHeight": 64,
            "sprites": [{"name": "ok", "x": 0, "y": 0, "width": 32, "height": 32}]})");
        // With pivot 6 the button's sprite extends from its position, covering (100, 100) to (180,
        // 140). The reference "#caption" matches the label's id, not its object name.
        Write(d / "window.json", R"({"objects": [{"name": "Root", "components": [{"type": "UIRoot"}], "children": [
            {"name": "Button", "transform": {"position": [100, 100, 0]},
             "components": [
               {"type": "UISprite", "atlas": {"asset": "atlas.json"}, "spriteName": "ok", "pivot": 6,
                "width": 80, "height": 40, "raycastTarget": true, "depth": 2},
               {"type": "UIButton", "hover": [1, 0, 0, 1],
                "onClick": [{"target": {"ref": "#caption"}, "method": "SetText", "arg": "[b]Done[/b]"}]}]},
            {"name": "Caption", "transform": {"position": [100, 300, 0]},
             "components": [{"type": "UILabel", "id": "caption", "text": "Waiting", "fontSize": 18, "overflow": 2}]},
            {"name": "Table", "components": [{"type": "UITable", "columns": 1, "padding": [8, 4], "hideInactive": false}]}
        ]}]})");
        return d;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller goes on.
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

    // Must stay declared before world: members are initialised in declaration order, and world is
    // built from this path.
    fs::path dir;
    World world;
};

TEST_F(UIContentTest, EveryKitTypeIsRegisteredByName) {
    for (const char* name : {"UIWidget", "UIPanel", "UILabel", "UISprite", "UITexture", "UIButton", "UIGrid", "UITable",
                             "UIScrollView", "UIDragScrollView", "UIInput", "UIToggle", "UISlider", "TweenPosition",
                             "TweenScale", "TweenAlpha", "TweenColor", "UIPlayTween", "UIAtlas", "UIFont", "UIRoot",
                             "UICamera"}) {
        SCOPED_TRACE(name);
        const TypeInfo* t = TypeInfo::Find(name);
        // Asserts rather than expects, because the next line dereferences t.
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isAbstract());
    }
    EXPECT_TRUE(TypeInfo::Find("UITweener")->isAbstract());
}

TEST_F(UIContentTest, AuthoredWindowWorks) {
    std::string error;
    // A scene handle of 0 means the load failed; error then supplies the message.
    ASSERT_NE(world.LoadScene("window.json", &error), 0) << error;
    world.Tick();
    auto* caption = world.Find("Caption")->GetComponent<UILabel>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Waiting");
    EXPECT_EQ(caption->fontSize(), 18);
    // Widths are whole pixels but the printed size is fractional, so a text measuring 52.3 needs a
    // width of 53.
    EXPECT_EQ(caption->width(), static_cast<int>(std::ceil(caption->printedSize().x)));  // resizes freely
    auto* sprite = world.Find("Button")->GetComponent<UISprite>();
    EXPECT_EQ(sprite->worldRect(), Rect(100, 100, 80, 40));
    ASSERT_NE(sprite->GetAtlasSprite(), nullptr);
    EXPECT_EQ(world.Find("Table")->GetComponent<UITable>()->padding, Vector2(8, 4));

    // The point lies inside the button's rectangle. Press and release get a tick each, so that one
    // frame sees the button down and a later one sees it up.
    Input::SetMousePosition({120, 120});
    Input::SetMouseButton(0, true);
    world.Tick();
    Input::SetMouseButton(0, false);
    world.Tick();
    EXPECT_EQ(caption->text(), "[b]Done[/b]");

    UIDrawList list = BuildDrawList();
    ASSERT_EQ(list.texts.size(), 1u);
    // The label keeps its markup in text(), while the draw list holds the text with the tags taken
    // out.
    EXPECT_EQ(list.texts[0].text, "Done");
    // The button (depth 2) draws over the caption's glyphs, from the atlas image in the content folder.
    const UIDrawList::Quad& top = list.quads.back();
    EXPECT_EQ(top.kind, UIDrawList::Kind::Image);
    // The atlas names its image relatively; the path in the draw list is resolved against the
    // world's content folder.
    EXPECT_EQ(list.textures[top.texture].path, (dir / "icons.png").string());
}

TEST_F(UIContentTest, CopiesKeepTheAuthoredFieldsAndPointInsideThemselves) {
    ASSERT_NE(world.LoadScene("window.json"), 0);
    GameObject* rootObject = world.Find("Root");
    GameObject* copy = world.Instantiate(rootObject);
    world.Tick();
    // Searches below the copy's own transform, since both windows now hold objects with the same
    // names.
    auto* button = copy->transform()->Find("Button")->gameObject()->GetComponent<UIButton>();
    auto* caption = copy->transform()->Find("Caption")->gameObject()->GetComponent<UILabel>();
    EXPECT_EQ(button->hover, Color(1, 0, 0, 1));
    EXPECT_EQ(caption->text(), "Waiting");
    EXPECT_EQ(caption->width(), world.Find("Caption")->GetComponent<UILabel>()->width());
    // Calling the handler directly leaves the mouse out of it, so the result depends only on which
    // caption the copied reference points to.
    button->OnClick();
    EXPECT_EQ(caption->text(), "[b]Done[/b]");
    // Had the copied button kept its reference to the original caption, this text would have
    // changed instead.
    EXPECT_EQ(world.Find("Caption")->GetComponent<UILabel>()->text(), "Waiting");
}

}  // namespace
