/*
 * Shows a product's accessory groups as switches and keeps them in step with the scene. Setup
 * sorts the group indices by category and CreateListing builds the buttons; a click goes to
 * OnSelectAccessory, which attaches, detaches or opens the accessory in the inspector. The index
 * into accessoryButtons ties everything together: it keys btns, fills appliedAccessories and is
 * what the click callbacks hold. UpdateSprites rereads the attached state from the groups and can
 * also be called from the catalogue through a hook set in Awake.
 */
#include "ui/AccessorySelector.h"

#include <algorithm>

#include "catalogue/AccessoryGroup.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoProduct.h"
#include "core/DraggableSnap.h"
#include "core/SnapPoint.h"
#include "data/text/DVar.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITable.h"
#include "platform/ui/UITexture.h"
#include "ui/ButtonTemplate.h"
#include "ui/ProductInspector.h"
#include "ui/ProductMenu.h"
#include "ui/ProductPictures.h"

SKARVO_DEFINE_TYPE(AccessorySelector)

using StandardConfigurator::SnapPoint;

namespace {
// An object copied from a pattern next to it, upright, at unit scale and shown.
GameObject* CopyBeside(GameObject* pattern) {
    GameObject* copy = World::Current().Instantiate(pattern, pattern->transform()->parent());
    copy->transform()->SetLocalRotation(Quaternion::identity());
    copy->transform()->SetLocalScale({1, 1, 1});
    copy->SetActive(true);
    return copy;
}

// Used as the filter that tells whether an attached accessory has snapping accessories of its own.
bool SnapDragged(SkarvoProduct* p) {
    return dynamic_cast<SkarvoDraggableSnap*>(p->draggable()) != nullptr;
}
}  // namespace

AccessorySelector* AccessorySelector::instance() {
    return ClassInstance<AccessorySelector>::get();
}

void AccessorySelector::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("table", table);
    r.Field("buttonTemplate", buttonTemplate);
    r.Field("categoryLabel", categoryLabel);
    r.Field("categoryListing", categoryListing);
}

void AccessorySelector::Awake() {
    ClassInstance<AccessorySelector>::Set(this);
    // The hook captures nothing and finds its target through instance(), so it holds no pointer to
    // this component.
    CatalogueServices::refreshAccessorySwitches = [] {
        AccessorySelector::UpdateSprites();
    };
}

void AccessorySelector::OnDestroy() {
    // Just the registered instance withdraws the hook; if another selector has registered since,
    // its registration and hook stay in place.
    if (ClassInstance<AccessorySelector>::get() == this) {
        ClassInstance<AccessorySelector>::Forget(this);
        CatalogueServices::refreshAccessorySwitches = nullptr;
    }
}

ButtonTemplate* AccessorySelector::ButtonOf(int group) const {
    auto it = btns.find(group);
    return it == btns.end() ? nullptr : it->second.get();
}

void AccessorySelector::Setup(SkarvoProduct* product) {
    for (auto* list : {&categoryLabels, &categoryListings})
        for (Ref<GameObject>& go : *list)
            if (GameObject* g = go.get()) {
                // Hiding first takes the old rows off the screen without relying on when Destroy
                // removes them.
                g->SetActive(false);
                World::Current().Destroy(g);
            }
    categoryLabels.clear();
    categoryListings.clear();
    // The buttons are children of the listings destroyed above, so dropping the references is
    // enough.
    btns.clear();
    _product = product;
    appliedAccessories.clear();
    if (!product) return;

    const auto& groups = product->accessoryButtons;
    std::vector<std::pair<std::string, std::vector<int>>> kept;
    // Marks the groups that found a category, so that the others can be gathered separately below.
    std::vector<bool> placed(groups.size(), false);
    for (const CatalogueCategory& category : CatalogueServices::CurrentCategories()) {
        std::vector<int> in;
        // Indices stay in the product's order inside a category. If groups 0 and 2 have main
        // products listed in this category, in becomes {0, 2}.
        for (size_t i = 0; i < groups.size(); ++i) {
            SkarvoProduct* main = groups[i].mainProduct.get();
            if (!main) continue;
            const std::string key = main->GetKey();
            bool listed =
                std::any_of(category.products.begin(), category.products.end(), [&](const CatalogueProductEntry& e) {
                    return e.key == key;
                });
            if (listed) {
                in.push_back(static_cast<int>(i));
                placed[i] = true;
            }
        }
        // Categories without a matching group are dropped here, so no title is created above an
        // empty listing.
        if (!in.empty()) kept.emplace_back(category.key, std::move(in));
    }
    // With the setting on, groups outside the current categories come first, in a listing without
    // a title. With it off, they get no button and ButtonOf returns null for them.
    if (DVar::GetBool("SETTINGS_UNCATEGORIZED_EXTRAS", false)) {
        std::vector<int> rest;
        for (size_t i = 0; i < groups.size(); ++i)
            if (!placed[i] && groups[i].mainProduct) rest.push_back(static_cast<int>(i));
        if (!rest.empty()) CreateListing(rest, "");
    }
    for (const auto& [title, in] : kept)
        CreateListing(in, title);
    if (UITable* t = table.get()) t->repositionNow = true;
    ProductInspector::RelayTable();
}

void AccessorySelector::SetSwitch(ButtonTemplate* b, bool attached) {
    const char* name = attached ? kAttachedSprite : kDetachedSprite;
    if (auto* own = b->gameObject()->GetComponent<UISprite>()) own->spriteName = name;
    if (UIButton* button = b->button.get()) {
        // All three states share one sprite, so hovering or pressing doesn't change the dot that
        // shows whether the group is attached.
        button->normalSprite = name;
        button->hoverSprite = name;
        button->pressedSprite = name;
        // Passes the button its current state again, so switching the sprites leaves a hovered or
        // pressed button in that state.
        button->SetState(button->state());
    }
}

void AccessorySelector::CreateListing(const std::vector<int>& groups, const std::string& title) {
    SkarvoProduct* product = _product.get();
    if (!title.empty())
        if (UILabel* pattern = categoryLabel.get()) {
            GameObject* copy = CopyBeside(pattern->gameObject());
            copy->GetComponent<UILabel>()->SetText(CatalogueServices::GetText(title, ""));
            categoryLabels.emplace_back(copy);
        }
    UITable* listingPattern = categoryListing.get();
    ButtonTemplate* pattern = buttonTemplate.get();
    if (!listingPattern || !pattern) return;
    GameObject* listing = CopyBeside(listingPattern->gameObject());
    categoryListings.emplace_back(listing);
    // The indices come from Setup, which has already left out groups without a main product; that
    // is why main is used without a null check.
    for (int index : groups) {
        AccessoryGroup& g = product->accessoryButtons[static_cast<size_t>(index)];
        SkarvoProduct* main = g.mainProduct.get();
        ButtonTemplate* b = pattern->CreateCopy(listing->transform());
        b->gameObject()->name = main->GetKey();
        if (UISprite* icon = b->sprite.get()) {
            icon->atlas = main->icon.atlas;
            icon->spriteName = main->icon.spriteName;
        }
        if (UITexture* picture = b->texture.get())
            if (auto image = ProductPictures::Get(main)) picture->SetImage(image);
        if (UILabel* label = b->label.get()) label->SetText(ProductMenu::DisplayName(main->GetKey()));
        // The starting look comes from the group itself, and appliedAccessories is filled to
        // match, so the first click acts on what the switch shows.
        const bool attached = g.IsApplied();
        SetSwitch(b, attached);
        if (attached) appliedAccessories.push_back(index);
        if (UIButton* button = b->button.get()) {
            // The callback keeps a Ref to the button and the group's index instead of pointers to
            // either, and both are checked again when the click arrives.
            Ref<ButtonTemplate> self = b;
            button->SetOnClick([this, self, index] {
                if (ButtonTemplate* t = self.get()) OnSelectAccessory(t, index);
            });
        }
        btns[index] = b;
    }
    // The layout waits until all the buttons of this listing exist.
    listing->GetComponent<UITable>()->Reposition();
}

bool AccessorySelector::IsAppliedListed(int group) const {
    return std::find(appliedAccessories.begin(), appliedAccessories.end(), group) != appliedAccessories.end();
}

void AccessorySelector::OnSelectAccessory(ButtonTemplate* button, int index) {
    SkarvoProduct* product = _product.get();
    // The product may be gone by the time of the click, and the index is tested against the group
    // list as it is now.
    if (!product || index < 0 || static_cast<size_t>(index) >= product->accessoryButtons.size()) return;
    AccessoryGroup& g = product->accessoryButtons[static_cast<size_t>(index)];
    // The decision rests on appliedAccessories, which records what the switches show, and not on a
    // new query of the group.
    if (!IsAppliedListed(index)) {
        appliedAccessories.push_back(index);
        g.Attach();
        SetSwitch(button, true);
        // Rebuilds the list and the switches from the groups' real state, so the entry and sprite
        // set just above last only if the group now reports itself applied. Other groups affected
        // by the attachment are updated too.
        UpdateSprites();
        return;
    }
    SkarvoProduct* accessory = nullptr;
    // Looks through the group's snap points for the placed object made from its main product.
    // Empty points and points occupied by something else are passed over, and the first match is
    // used.
    for (const AccessoryGroup::SetSnap& s : g.setters) {
        SnapPoint* point = s.point.get();
        auto* occupier = point ? point->occupier() : nullptr;
        auto* placed = occupier ? dynamic_cast<SkarvoProduct*>(occupier->product()) : nullptr;
        if (placed && placed->sourcePrefab.get() == g.mainProduct.get()) {
            accessory = placed;
            break;
        }
    }
    // The group was listed as applied but its product isn't on any of the points, so the switches
    // are just read afresh.
    if (!accessory) {
        UpdateSprites();
        return;
    }
    // Materials locked to the parent don't count as a choice of the accessory's own.
    const bool ownMaterials = !accessory->lockMaterialToParent && !accessory->GetAvailableMaterials().empty();
    const bool ownAccessories = !accessory->GetAvailableAccessories(SnapDragged).empty();
    // Comes before the detachable test: an accessory with something to configure is opened by the
    // click and stays attached.
    if (ownMaterials || ownAccessories) {
        if (ProductInspector* inspector = ProductInspector::instance()) inspector->Open(accessory);
        UpdateSprites();
        return;
    }
    // A click on a fixed accessory with nothing to configure changes nothing.
    if (!g.detachable) return;
    std::erase(appliedAccessories, index);
    g.Detach();
    SetSwitch(button, false);
    UpdateSprites();
}

void AccessorySelector::UpdateSprites() {
    AccessorySelector* self = instance();
    if (!self) {
        Log::Warning("AccessorySelector instance is null");
        return;
    }
    SkarvoProduct* product = self->_product.get();
    if (!product) {
        Log::Warning("AccessorySelector product is null", self);
        return;
    }
    // Rebuilt from nothing in index order, counting groups that have a button. With 0, 1 and 2
    // applied but no button for 1, the list becomes {0, 2}.
    self->appliedAccessories.clear();
    for (size_t i = 0; i < product->accessoryButtons.size(); ++i) {
        ButtonTemplate* b = self->ButtonOf(static_cast<int>(i));
        if (!b) continue;
        const bool attached = product->accessoryButtons[i].IsApplied();
        SetSwitch(b, attached);
        if (attached) self->appliedAccessories.push_back(static_cast<int>(i));
    }
}
