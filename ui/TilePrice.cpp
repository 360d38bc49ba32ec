#include "ui/TilePrice.h"

#include <algorithm>
#include <optional>

#include "catalogue/AccessoryGroup.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/Varenr.h"
#include "core/DraggableSnap.h"
#include "core/SnapPoint.h"
#include "data/server/Pricelist.h"
#include "data/text/DVar.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UILabel.h"
#include "ui/EmailBuilder.h"
#include "ui/PricelistWindow.h"

SKARVO_DEFINE_TYPE(TilePrice)

using StandardConfigurator::DraggableSnap;
using StandardConfigurator::SnapPoint;

namespace {
// The price of an item number, quietly none when the list has no line for it.
std::optional<int32_t> PriceOf(const Pricelist& list, const std::string& number) {
    for (const auto& item : list.data.item)
        if (item.number == number) return item.price;
    return std::nullopt;
}
}  // namespace

namespace {
// What placing `templ` in `material` adds to the bill: its own line and those of
// the products it arrives with (a floor module's plinth); none when its own line
// has no price. A companion the list does not price adds nothing.
std::optional<int32_t> PlacedPrice(SkarvoProduct& templ, SkarvoMaterial* material, const Pricelist& list, int depth) {
    // The item number follows the material: asked of the template in that material.
    const Ref<SkarvoMaterial> authored = templ.hMaterial;
    templ.hMaterial = material;
    std::optional<std::string> number;
    for (Varenr* v : templ.varenr())
        if ((number = v->GetValue(&templ))) break;
    templ.hMaterial = authored;
    std::optional<int32_t> price = number && *number != Varenr::kNotPriced ? PriceOf(list, *number) : std::nullopt;
    if (!price || depth >= 4) return price;
    auto add = [&](DraggableSnap* companionSnap) {
        auto* companion = companionSnap ? dynamic_cast<SkarvoProduct*>(companionSnap->product()) : nullptr;
        if (!companion || companion == &templ) return;
        const auto offered = companion->GetAvailableMaterials();
        SkarvoMaterial* in = std::find(offered.begin(), offered.end(), material) != offered.end()
                                 ? material
                                 : companion->hMaterial.get();
        *price += PlacedPrice(*companion, in, list, depth + 1).value_or(0);
    };
    // The accessories switched on from the start (a floor module's plinth).
    for (const AccessoryGroup& group : templ.accessoryButtons)
        if (group.startOn)
            for (const AccessoryGroup::SetSnap& setter : group.setters)
                add(setter.draggable.get());
    // A template is hidden, so its snap points are looked up with the hidden ones.
    if (templ.spawnWithStartProducts)
        for (SnapPoint* p : templ.gameObject()->GetComponentsInChildren<SnapPoint>(true))
            add(p->startProduct.get());
    return price;
}
}  // namespace

bool TilePrice::Lowest(SkarvoProduct& templ, const Pricelist& list, int32_t& lowest, bool& varies) {
    bool any = false;
    varies = false;
    for (SkarvoMaterial* m : templ.GetAvailableMaterials()) {
        const std::optional<int32_t> price = PlacedPrice(templ, m, list, 0);
        if (!price) continue;
        if (any && *price != lowest) varies = true;
        lowest = any ? std::min(lowest, *price) : *price;
        any = true;
    }
    return any;
}

std::string TilePrice::Text(SkarvoProduct& templ, const Pricelist* list) {
    int32_t lowest = 0;
    bool varies = false;
    if (!list || !Lowest(templ, *list, lowest, varies)) return "";
    const std::string price =
        EmailBuilder::FormatPrice(lowest, DVar::GetString(EmailBuilder::kValutaKey, EmailBuilder::kValutaFallback));
    if (!varies) return price;
    std::string text = DVar::GetString("TILE_PRICE_FROM", "from #");
    const size_t at = text.find('#');
    return at == std::string::npos ? text + " " + price : text.replace(at, 1, price);
}

void TilePrice::Update() {
    SkarvoProduct* templ = product.get();
    UILabel* shown = label.get();
    if (!templ || !shown) return;
    const Pricelist* list = PricelistWindow::Prices();
    size_t prices = 0;
    // A new list of the same length (another country's) tells itself by its prices.
    if (list)
        for (const auto& item : list->data.item)
            prices = prices * 31 + static_cast<size_t>(item.price) + item.number.size() + 1;
    // Nothing to show before the prices are in, nor any currency to show them in.
    const std::string valuta =
        prices ? DVar::GetString(EmailBuilder::kValutaKey, EmailBuilder::kValutaFallback) : std::string();
    if (list == _list && prices == _prices && valuta == _valuta) return;
    _list = list;
    _prices = prices;
    _valuta = valuta;
    const std::string price = prices ? Text(*templ, list) : std::string();
    shown->SetText(price.empty() ? name : name + "\n[b]" + price + "[/b]");
}
