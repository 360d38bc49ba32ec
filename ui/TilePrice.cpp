#include "ui/TilePrice.h"

#include <optional>

#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/Varenr.h"
#include "data/server/Pricelist.h"
#include "data/text/DVar.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"
#include "platform/ui/UILabel.h"
#include "ui/EmailBuilder.h"
#include "ui/PricelistWindow.h"

SKARVO_DEFINE_TYPE(TilePrice)

namespace {
constexpr const char* kPricelistAsset = "ui/data/pricelist.json";

const Pricelist* Prices() {
    if (PricelistWindow* window = PricelistWindow::instance())
        if (const Pricelist* list = window->pricelist.get()) return list;
    World* world = World::CurrentOrNull();
    return world ? world->assets().LoadAs<Pricelist>(kPricelistAsset) : nullptr;
}

// The price of an item number, quietly none when the list has no line for it.
std::optional<int32_t> PriceOf(const Pricelist& list, const std::string& number) {
    for (const auto& item : list.data.item)
        if (item.number == number) return item.price;
    return std::nullopt;
}
}  // namespace

bool TilePrice::Lowest(SkarvoProduct& templ, const Pricelist& list, int32_t& lowest, bool& varies) {
    bool any = false;
    varies = false;
    // The item number follows the material: asked of the template in each material in turn.
    const Ref<SkarvoMaterial> authored = templ.hMaterial;
    for (SkarvoMaterial* m : templ.GetAvailableMaterials()) {
        templ.hMaterial = m;
        std::optional<std::string> number;
        for (Varenr* v : templ.varenr())
            if ((number = v->GetValue(&templ))) break;
        const std::optional<int32_t> price =
            number && *number != Varenr::kNotPriced ? PriceOf(list, *number) : std::nullopt;
        if (!price) continue;
        if (any && *price != lowest) varies = true;
        lowest = any ? std::min(lowest, *price) : *price;
        any = true;
    }
    templ.hMaterial = authored;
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
    const Pricelist* list = Prices();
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
