#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/AccessoryGroup.h"
#include "catalogue/CatalogueCategory.h"
#include "catalogue/DVarString.h"
#include "catalogue/IResource.h"
#include "catalogue/SerializedProduct.h"
#include "catalogue/SpriteReference.h"
#include "catalogue/Tuple.h"
#include "core/Product.h"

class ProductMaterialInfo;
class SkarvoMaterial;
class Varenr;

// A piece of furniture (module, shelf, front, plinth, leg, light, fitting):
// the core product with the maker's catalogue rules (key and name, current
// material, accessory groups, item number, included products, ties to the
// product it stands on).
class SkarvoProduct : public StandardConfigurator::Product, public IResource {
    SKARVO_TYPE(SkarvoProduct, Product)

public:
    enum class ForceMenuSide : int32_t { None = 0, Left = 1, Right = 2 };
    using Included = Tuple<StandardConfigurator::Product*, SkarvoMaterial*>;

    DVarString key;
    SpriteReference icon;
    Ref<SkarvoMaterial> hMaterial;
    std::vector<AccessoryGroup> accessoryButtons;
    ForceMenuSide menuSideOverride = ForceMenuSide::None;
    bool lockToParentProduct = false;
    bool lockMaterialToParent = false;
    bool shareMaterialThroughProxy = false;
    bool ignoreResource = false;
    bool duplicatable = true;
    std::vector<std::string> extraFreeVarenr;
    bool hingeButtons = false;
    // Dragged out of a catalogue menu, this ready-made group is created in the product's place.
    std::vector<SerializedProduct> spawnInstead;

    void Reflect(Reflector& r) override;

    // The accessory group that created this product, if any (set at run time).
    AccessoryGroup* group() const;
    void SetGroup(AccessoryGroup* g);

    // Virtual operations after those of Product.
    void Start() override;
    void OnClick() override;
    bool FitsOn(StandardConfigurator::Product* parent) override;
    std::string GetKey() const override;
    virtual void Erase();
    // The undo step's name for a change of `product`: the text of `key` with
    // "#" as the product's name.
    static std::string StepName(const StandardConfigurator::Product* product, const std::string& key,
                                const std::string& fallback);

    const std::vector<ProductMaterialInfo*>& materialInfo();
    const std::vector<Varenr*>& varenr();
    SkarvoMaterial* GetHMaterial();
    std::vector<SkarvoMaterial*> GetAvailableMaterials();
    bool IsMaterialAvailable(SkarvoMaterial* material);
    void ChangeMaterial(SkarvoMaterial* material, bool recursive);
    std::vector<CatalogueCategory> GetAvailableAccessories(const std::function<bool(SkarvoProduct*)>& predicate);
    std::string GetVarenr();
    int32_t GetBundleCount();
    // (template, material) pairs priced into this product, from its start products.
    std::vector<Included> GetIncludedProducts();

private:
    // The carrier's material for a part locked on its carrier, else nullptr.
    SkarvoMaterial* LockedCarrierMaterial();
    Varenr* AnsweringVarenr(std::string* value);
    void ShareMaterialThroughProxy(SkarvoMaterial* material);

    std::vector<ProductMaterialInfo*> _materialInfo;
    std::vector<Varenr*> _varenr;
    // Whether a cached component is still there: parts are normally destroyed with the product.
    std::vector<Ref<ProductMaterialInfo>> _materialInfoRefs;
    std::vector<Ref<Varenr>> _varenrRefs;
    bool _materialInfoCached = false;
    bool _varenrCached = false;
    Ref<SkarvoProduct> _groupOwner;
    int _groupIndex = -1;
};
