#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/SkarvoProduct.h"
#include "platform/math/Vector2.h"
#include "platform/render/HeadlessContext.h"
#include "platform/scene/World.h"
#include "support/ScriptedPointer.h"

class Dealer;
class GameObject;
class ProductInspector;
class ProductMenu;
class SeriesMenu;
class UIWidget;

// The showroom with the authored menus and inspector over it, the demo
// series as the dealer's catalogue, driven through the widget kit with the
// scripted pointer. Optionally with a headless renderer for pictures.
class MenusFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    MenusFixture();
    ~MenusFixture() override;

    // Loads the room and the menus; false (with a failure) when something is missing.
    bool Build(bool withRenderer = false);
    // Frames at 50 per second for that many seconds.
    void Run(float seconds);
    // The series menu's open step through to the filled product menu.
    void ChooseSeries();

    GameObject* Named(const std::string& name, GameObject* under = nullptr) const;
    // Centre of an object's widget on the screen.
    Vector2 CentreOf(GameObject* go) const;
    Vector2 CentreOf(UIWidget* w) const;
    void Click(Vector2 at);
    void Click(GameObject* go) { Click(CentreOf(go)); }
    // A product's centre on the screen.
    Vector2 ScreenOf(StandardConfigurator::Product* p) const;

    // The category list of the left menu titled `title`.
    GameObject* Category(const std::string& title, GameObject* menu = nullptr) const;
    GameObject* Tile(GameObject* category, const std::string& key) const;
    // A product dragged from a tile of the left menu to `to`: the new product.
    SkarvoProduct* DragOut(GameObject* tile, Vector2 to);

    std::string SaveScreenshot(const std::string& name);

    World world;
    ScriptedPointer pointer{world};
    std::unique_ptr<HeadlessContext> context;
    Dealer* dealer = nullptr;
    GameObject* menus = nullptr;
    SeriesMenu* seriesMenu = nullptr;
    ProductMenu* productMenu = nullptr;
    ProductInspector* inspector = nullptr;
    std::vector<std::string> warnings;

private:
    int _log = 0;
    int _seriesListener = 0;
};
