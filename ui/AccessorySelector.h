#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class AccessoryGroup;
class ButtonTemplate;
class SkarvoProduct;
class UILabel;
class UITable;

// The inspector's accessory switches: one button per accessory group of the
// product, listed under the series category of the group's main product.
// A switch attaches or detaches its group; an attached accessory that can be
// configured itself is opened in the inspector instead.
class AccessorySelector : public Component {
    SKARVO_TYPE(AccessorySelector, Component)

public:
    static constexpr const char* kAttachedSprite = "dot16_edge_fill";
    static constexpr const char* kDetachedSprite = "dot16_edge";

    static AccessorySelector* instance();

    Ref<UITable> table;
    Ref<ButtonTemplate> buttonTemplate;
    Ref<UILabel> categoryLabel;
    Ref<UITable> categoryListing;

    void Setup(SkarvoProduct* product);
    void OnSelectAccessory(ButtonTemplate* button, int group);
    // Every switch from the scene as it is now.
    static void UpdateSprites();

    SkarvoProduct* product() const { return _product.get(); }
    // The switch of the product's group at that index, or null.
    ButtonTemplate* ButtonOf(int group) const;

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    void CreateListing(const std::vector<int>& groups, const std::string& title);
    static void SetSwitch(ButtonTemplate* button, bool attached);
    bool IsAppliedListed(int group) const;

    Ref<SkarvoProduct> _product;
    std::vector<int> appliedAccessories;  // indices into the product's accessoryButtons
    std::map<int, Ref<ButtonTemplate>> btns;
    std::vector<Ref<GameObject>> categoryLabels;
    std::vector<Ref<GameObject>> categoryListings;
};
