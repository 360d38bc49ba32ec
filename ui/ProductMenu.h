#pragma once
#include <string>
#include <vector>

#include "catalogue/CatalogueCategory.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class ButtonTemplate;
class ExpandableList;
class SkarvoProduct;
class UIGrid;
class UIScrollView;

// The left product menu: one accordion list per category of the current
// series, with a tile per product that spawns it when dragged into the room.
// Accessories that snap onto other products are left to the inspector's
// accessory menu unless a product asks for this side.
class ProductMenu : public Component {
    SKARVO_TYPE(ProductMenu, Component)

public:
    Ref<UIGrid> grid;
    Ref<UIScrollView> scrollView;
    Ref<ExpandableList> templ;  // "template" in content
    Ref<ButtonTemplate> templateItem;

    // Virtual operations in slot order.
    virtual void Setup();
    virtual void Clear();

    ExpandableList* CreateList(const std::string& title, const std::vector<CatalogueProductEntry>& products);
    const std::vector<Ref<ExpandableList>>& lists() const { return btns; }

    // The name a product goes by in menus: its key's display text.
    static std::string DisplayName(const std::string& key);
    // Whether a product of the series belongs in the left menu.
    static bool BelongsLeft(SkarvoProduct* product);

    void Reflect(Reflector& r) override;

protected:
    // Back to the top of the lists, with anchors and layout brought up to date.
    void ResetScroll();

    std::vector<Ref<ExpandableList>> btns;
};
