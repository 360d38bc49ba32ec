/*
 * Builds furnished rooms from catalogue templates and times two operations on them: adding up the
 * bill of materials and changing the material of a loaded cabinet. CatalogueRoom clones templates,
 * puts modules on its wall by position and hangs other parts on a module's snap points by id. Both
 * benchmarks tick the world after building and before the loop, so the building work stays out of
 * the times. The catalogue services are static state, which is why the room resets them when it is
 * created and again when it goes.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "core/DraggableSnap.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceType.h"
#include "platform/render/Graphics.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;

namespace {

// The demo series in a room: a long wall and the templates of the shipped content.
struct CatalogueRoom {
    World world{SKARVO_SOURCE_DIR "/content"};
    Surface* wall = nullptr;

    CatalogueRoom() {
        Log::SetEcho(false);
        Graphics::SetBackend(nullptr);  // the null render backend
        CatalogueServices::Reset();
        GameObject* wallObject = world.CreateGameObject("wall");
        wallObject->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
        wall = wallObject->AddComponent<Surface>();
        wall->size = {60, 3};
        wall->surfaceType = world.assets().LoadAs<SurfaceType>("surfaces/wall.json");
    }
    // The destructor body runs before the members are destroyed, so the services are reset while
    // the world still exists.
    ~CatalogueRoom() { CatalogueServices::Reset(); }

    // Clones the template with this key and records it as the clone's sourcePrefab. The key must
    // exist in the catalogue, because the result of the lookup is used directly.
    SkarvoProduct* Spawn(const std::string& key) {
        SkarvoProduct* t = CatalogueServices::FindProduct(key);
        auto* p = world.Instantiate(t->gameObject())->GetComponent<SkarvoProduct>();
        p->sourcePrefab = t;
        return p;
    }
    // The surface is set before the position, since the 2D position is a place on that surface.
    SkarvoProduct* Module(const std::string& key, Vector2 at) {
        SkarvoProduct* m = Spawn(key);
        m->surfaceCollider()->SetSurface(wall);
        m->surfaceCollider()->SetPosition(at);
        return m;
    }
    // Hangs a new product on the first snap point of the carrier with this id. Points of other
    // types are passed over, and with no match nothing is spawned and nothing is reported, so a
    // wrong id shows only in the counters.
    void On(SkarvoProduct* carrier, int id, const std::string& key) {
        for (SnapPoint* p : carrier->snapPoints())
            if (auto* s = dynamic_cast<SkarvoSnapPoint*>(p); s && s->id == id) {
                // The spawned product's draggable must be a DraggableSnap; other kinds give a null
                // cast here.
                dynamic_cast<DraggableSnap*>(Spawn(key)->draggable())->SetPoint(s);
                return;
            }
    }
};

// Maps item number to price. Parsing runs with exceptions off, so a missing or malformed file
// gives an empty map, and a number listed twice keeps its last price.
std::unordered_map<std::string, int32_t> LoadPrices() {
    std::unordered_map<std::string, int32_t> prices;
    std::ifstream in(SKARVO_SOURCE_DIR "/content/catalogue/pricelists/1.json");
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_discarded())
        for (const auto& item : doc["items"]) prices[item["number"].get<std::string>()] = item["price"].get<int32_t>();
    return prices;
}

// The price list of a room of 500 placed products: 50 floor modules, each
// with two shelves, a pair of doors, four legs and a light.
void BM_BillOfMaterials(benchmark::State& state) {
    CatalogueRoom room;
    for (int i = 0; i < 50; ++i) {
        // The modules stand 0.72 apart in one row, from x = -27 to -27 + 49 * 0.72 = 8.28.
        SkarvoProduct* m = room.Module("FLOOR_MODULE_70", {-27 + i * 0.72f, -1.2f});
        for (int id : {1, 2}) room.On(m, id, "SHELF_70");
        for (int id : {11, 12}) room.On(m, id, "DOOR_35");
        for (int id : {40, 41, 42, 43}) room.On(m, id, "LEG");
        room.On(m, 30, "LED_LIGHT_70");
    }
    room.world.Tick();
    const std::unordered_map<std::string, int32_t> prices = LoadPrices();
    SkarvoProduct* driver = CatalogueServices::FindProduct("LED_DRIVER");
    SkarvoProduct* fader = CatalogueServices::FindProduct("LED_FADER");
    auto getID = [](SkarvoProduct* p) { return p->GetVarenr(); };
    auto getPrice = [&prices](SkarvoProduct* p) {
        auto it = prices.find(p->GetVarenr());
        // A product without a list price counts as 0 in the total instead of stopping the sum.
        return it == prices.end() ? 0 : it->second;
    };
    auto getBundle = [](SkarvoProduct* p) { return p->GetBundleCount(); };
    int32_t total = 0;
    for (auto _ : state) {
        // Collecting the priced products is part of each timed pass, as the overview is built anew
        // from PricedProducts().
        SkarvoProductOverview bill(SkarvoProductOverview::PricedProducts(), getID, getPrice, getBundle, driver, fader);
        total = bill.totalPrice;
        benchmark::DoNotOptimize(total);
    }
    state.counters["products"] = static_cast<double>(StandardConfigurator::Product::all.size());
    state.counters["total"] = total;
}
BENCHMARK(BM_BillOfMaterials)->Unit(benchmark::kMicrosecond);

// A material change on a cabinet carrying 30 parts: shelves, fronts, a
// drawer, legs, a plinth, a light and a grommet on its points, plants on its top.
void BM_ChangeMaterialRoom(benchmark::State& state) {
    CatalogueRoom room;
    SkarvoProduct* m = room.Module("FLOOR_MODULE_70_TALL", {0, -1.2f});
    room.world.Tick();  // starts it, with its fixed shelf
    for (int id : {1, 2, 3}) room.On(m, id, "SHELF_70");
    for (int id : {4, 5, 6, 7, 8, 9}) room.On(m, id, "SHELF_35");
    room.On(m, 10, "FLAP_DOOR_70");
    for (int id : {11, 12}) room.On(m, id, "DOOR_35_TALL");
    room.On(m, 20, "DRAWER_70");
    room.On(m, 30, "LED_LIGHT_70");
    for (int id : {40, 41, 42, 43}) room.On(m, id, "LEG");
    room.On(m, 50, "PLINTH_70");
    room.On(m, 61, "CABLE_GROMMET");
    // Taken as the top without a check, so the module must have at least one surface.
    Surface* top = m->surfaces().front();
    // Plants fill the gap up to 30 parts, whatever the snap points took. The loop ends only
    // because each plant placed on the top adds to the supported products.
    while (m->GetSupportedProducts(true).size() < 30) {
        SkarvoProduct* plant = room.Spawn("DECOR_PLANT");
        plant->surfaceCollider()->SetSurface(top);
        plant->surfaceCollider()->SetPosition({0, 0});
    }
    room.world.Tick();
    SkarvoMaterial* a = SkarvoMaterial::GetFromID("81");
    SkarvoMaterial* b = SkarvoMaterial::GetFromID("16");
    bool flip = false;
    for (auto _ : state) {
        // flip starts false, so the first pass applies "16" and the next "81"; alternating makes
        // every pass a real change rather than a repeat of the current material.
        m->ChangeMaterial(flip ? a : b, true);
        flip = !flip;
    }
    state.counters["parts"] = static_cast<double>(m->GetSupportedProducts(true).size());
}
BENCHMARK(BM_ChangeMaterialRoom)->Unit(benchmark::kMicrosecond);

}  // namespace
