#pragma once
#include "ui/ProductMenu.h"

// The inspector's accessory menu: the accessories that snap onto the
// inspected product, by series category, as tiles to drag onto it. A
// category whose products take a door stop starts with a note about it.
class AccessoryMenu : public ProductMenu {
    SKARVO_TYPE(AccessoryMenu, ProductMenu)

public:
    static constexpr float kListSpacing = 60;

    Ref<ButtonTemplate> doorstopWarningTemplate;
    Ref<SkarvoProduct> doorstop;

    void Setup() override;
    void Setup(SkarvoProduct* product);

    void Update() override;
    void Reflect(Reflector& r) override;

private:
    bool TakesDoorstop(const CatalogueProductEntry& entry) const;
};
