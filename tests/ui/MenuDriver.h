#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "InterfaceFixture.h"
#include "catalogue/SkarvoProduct.h"
#include "platform/math/Vector2.h"
#include "platform/render/HeadlessContext.h"

class ProductInspector;
class ProductMenu;
class SeriesMenu;
class UIWidget;

// The showroom with the authored interface over it, driven through the
// widget kit with the scripted pointer: finding menus, tiles and inspector
// parts, dragging tiles out, clicking products. Optionally with a headless
// renderer, for tile pictures and screenshots.
class MenuDriver : public InterfaceFixture {
protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    MenuDriver();
    ~MenuDriver() override;

    // Loads the room and the interface (whose first frame starts the
    // start-up flow). False when a renderer was asked for and none can be made.
    bool StartRoom(bool withRenderer);
    // The series menu, product menu and inspector of the interface; false with a failure when missing.
    bool FindMenus();
    // Frames at 50 per second for that many seconds.
    void Run(float seconds);

    // The active object of that name below `under` (everything when null).
    GameObject* Named(const std::string& name, GameObject* under = nullptr) const;
    void ClickAt(Vector2 at);
    // A product's centre on the screen.
    Vector2 ScreenOf(StandardConfigurator::Product* p) const;

    // The category list titled `title`, below `menu` when given.
    GameObject* Category(const std::string& title, GameObject* menu = nullptr) const;
    GameObject* Tile(GameObject* category, const std::string& key) const;
    // A product dragged from a tile to `to`: the new product of the tile's key.
    SkarvoProduct* DragOut(GameObject* tile, Vector2 to);

    std::string SaveScreenshot(const std::string& name);

    // A floor module dragged out of the left menu onto the floor, and its inspector opened by a click.
    SkarvoProduct* PlaceAndInspectFloorModule(const std::string& key = "FLOOR_MODULE_70");
    GameObject* InspectorPart(const std::string& name) const;
    // Switches the inspector to tab 0 (materials), 1 (accessory menu) or 2 (accessory switches).
    void ShowTab(int index);
    // The screen position of a snap point of a placed product.
    Vector2 ScreenOfPoint(StandardConfigurator::Product* carrier, int id) const;

    std::unique_ptr<HeadlessContext> context;
    SeriesMenu* seriesMenu = nullptr;
    ProductMenu* productMenu = nullptr;
    ProductInspector* inspector = nullptr;
};
