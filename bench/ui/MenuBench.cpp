// The product menus and the inspector, with the null backend: opening the
// inspector on a tall floor module (all sections filled and laid out), and
// one frame of the interface with a category of 40 tiles open.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "catalogue/CatalogueServices.h"
#include "catalogue/PriceGroup.h"
#include "catalogue/ProductMaterialInfo.h"
#include "catalogue/SkarvoProduct.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/LocalHttpTransport.h"
#include "platform/render/UIDrawList.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"
#include "ui/AccessoryMenu.h"
#include "ui/AccessorySelector.h"
#include "ui/ExpandableList.h"
#include "ui/MaterialSelector.h"
#include "ui/ProductInspector.h"
#include "ui/ProductMenu.h"
#include "ui/StartupState.h"

namespace {

using Categories = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The interface in the room view of one series with these categories, from an in-process service.
class MenuWorld {
public:
    // Builds the dealer answer from the categories, installs the transport that serves it, and
    // then ticks the interface until it stands in the room. Nothing is thrown when that fails:
    // callers must check `ready` before they use the world.
    explicit MenuWorld(const Categories& categories) {
        Log::SetEcho(false);
        _prefs =
            std::filesystem::temp_directory_path() / ("skarvo-bench-menus-" + std::to_string(::getpid()) + ".json");
        StoredSettings::SetPath(_prefs.string());
        // Matches the ID of the one country the service below offers and the countryID in the
        // dealer answer.
        StoredSettings::SetInt("skarvo_countryID", 1);
        Screen::Set(1280, 720, 96);
        world = std::make_unique<World>(SKARVO_SOURCE_DIR "/content");
        // A braced list of pairs that start with a string becomes a JSON object; the empty arrays
        // are spelled out, since they are filled by push_back or have to appear as arrays in the
        // answer.
        nlohmann::json series = {{"serieID", 1}, {"key", "MODULE"}, {"categories", nlohmann::json::array()}};
        for (const auto& [key, products] : categories) {
            nlohmann::json c = {{"key", key}, {"products", nlohmann::json::array()}};
            for (const auto& p : products)
                c["products"].push_back({{"key", p}, {"materials", nlohmann::json::array()}});
            series["categories"].push_back(c);
        }
        // The inner braces around `series` wrap it in an array of one element.
        const std::string dealer =
            nlohmann::json{{"success", true}, {"status", "OK"}, {"countryID", 1}, {"series", {series}}}.dump();
        // The answer is captured by value because the transport goes on serving requests in later
        // ticks, after this constructor's locals are gone.
        HttpClient::Current().SetTransport(std::make_unique<LocalHttpTransport>([dealer](const HttpRequest& r) {
            if (r.url().find("getCountries") != std::string::npos)
                return HttpResponse::Ok(R"({"success": true, "status": "OK", "country": [
                    {"name": "Danmark", "ID": 1, "dealerMail": "shop@dealer.example", "languageID": 1}]})");
            if (r.url().find("getDealer") != std::string::npos) return HttpResponse::Ok(dealer);
            return HttpResponse::Ok(R"({"success": true, "status": "OK", "variables": []})");
        }));
        if (GameObject* t = world->assets().LoadTemplate("ui/interface.json")) world->Instantiate(t);
        // Stops at the room step or after 400 frames, so a failed start leaves `ready` false
        // instead of hanging the benchmark.
        for (int i = 0; i < 400 && StartupState::Current() != StartupState::Step::Room; ++i)
            world->Tick();
        // These frames let the work that follows entering the room run before `ready` is decided.
        for (int i = 0; i < 60; ++i)
            world->Tick();
        ready = StartupState::Current() == StartupState::Step::Room && ProductInspector::instance();
    }
    ~MenuWorld() {
        // Destroyed by hand, because the member itself would only go after this body, when the
        // settings path is already reset and the file removed.
        world.reset();
        StoredSettings::SetPath("");
        std::filesystem::remove(_prefs);
    }

    std::unique_ptr<World> world;
    bool ready = false;

private:
    std::filesystem::path _prefs;
};

// Every material of the code table on every part of the template.
void OfferAllMaterials(SkarvoProduct* templ) {
    // Writes through a reference into the components of the template itself, so it has to run
    // before the module is instantiated from that template.
    for (ProductMaterialInfo* info : templ->gameObject()->GetComponentsInChildren<ProductMaterialInfo>(true)) {
        PriceGroup& g = info->priceGroup;
        for (bool* b : {&g.prisgr1,   &g.snowWhite,    &g.antracit,     &g.prisgr2,  &g.whitePigmentOak, &g.smokeyOak,
                        &g.soapLight, &g.lacquerLight, &g.blackStained, &g.prisgr3,  &g.black,           &g.red,
                        &g.lightGray, &g.blue,         &g.bordeaux,     &g.graphite, &g.dustyGreen,      &g.cappuccino,
                        &g.beige,     &g.prisgr4,      &g.brass,        &g.copper})
            *b = true;
    }
}

// Times Open() alone, on a module whose template has every listed material flag switched on.
// Closing the inspector and the frames that follow are kept out of the figure.
void BM_OpenInspector(benchmark::State& state) {
    // The accessories of the series, listed twice over so that the module offers 20.
    const std::vector<std::string> accessories = {"SHELF_70",  "DOOR_35_TALL", "DRAWER_70",     "LEG",
                                                  "PLINTH_70", "LED_LIGHT_70", "CABLE_GROMMET", "FLAP_DOOR_70",
                                                  "DOOR_35",   "SHELF_35"};
    Categories categories = {{"CATEGORY_FLOOR_MODULES", {"FLOOR_MODULE_70_TALL"}}};
    // Each round adds a category with its own key, CATEGORY_ACCESSORIES_0 to
    // CATEGORY_ACCESSORIES_2, holding the same ten products.
    for (int round = 0; round < 3; ++round)
        categories.push_back({"CATEGORY_ACCESSORIES_" + std::to_string(round), accessories});
    MenuWorld menus(categories);
    if (!menus.ready) {
        state.SkipWithError("the interface did not reach the room");
        return;
    }
    SkarvoProduct* templ = CatalogueServices::FindProduct("FLOOR_MODULE_70_TALL");
    OfferAllMaterials(templ);
    auto* module = menus.world->Instantiate(templ);
    // Links the copy to its template, as AccessoryGroup::Attach does for the copies it places.
    module->sourcePrefab = templ;
    menus.world->Tick();
    ProductInspector* inspector = ProductInspector::instance();
    // Accepts a product with a draggable of whatever kind; one without is left out of the count.
    const auto snapDragged = [](SkarvoProduct* p) {
        return p->draggable() != nullptr;
    };
    // Sums over the returned categories, so a product that stands in two of them counts twice.
    int offered = 0;
    for (const auto& c : module->GetAvailableAccessories(snapDragged))
        offered += static_cast<int>(c.products.size());

    for (auto _ : state) {
        // Each pass must open a closed inspector, so the closing comes first, with the clock
        // stopped. The loop therefore ends with the inspector open, which the counters below rely
        // on.
        state.PauseTiming();
        inspector->Close();
        for (int i = 0; i < 15; ++i)
            menus.world->Tick();  // the close animation, and what it destroyed
        state.ResumeTiming();
        inspector->Open(module);
    }
    state.counters["materials"] = static_cast<double>(module->GetAvailableMaterials().size());
    state.counters["swatches"] = static_cast<double>(inspector->materialSelector->buttons().size());
    state.counters["accessories"] = offered;
    state.counters["groups"] = static_cast<double>(module->accessoryButtons.size());
    state.counters["open"] = inspector->open();
}
BENCHMARK(BM_OpenInspector)->Unit(benchmark::kMillisecond);

// Times a tick plus the building of the draw list while the first list of the menu is open and the
// pointer wanders over the screen.
void BM_MenuFrame(benchmark::State& state) {
    const std::vector<std::string> left = {"FLOOR_MODULE_35",      "FLOOR_MODULE_70",    "FLOOR_MODULE_35_TALL",
                                           "FLOOR_MODULE_70_TALL", "WALL_MODULE_35",     "WALL_MODULE_70",
                                           "WALL_MODULE_35_TALL",  "WALL_MODULE_70_TALL"};
    std::vector<std::string> forty;
    // Eight keys inserted five times make the 40 entries; the keys repeat, so the category is long
    // without needing 40 different products.
    for (int i = 0; i < 5; ++i)
        forty.insert(forty.end(), left.begin(), left.end());
    MenuWorld menus({{"CATEGORY_MANY", forty}, {"CATEGORY_WALL_MODULES", left}});
    if (!menus.ready) {
        state.SkipWithError("the interface did not reach the room");
        return;
    }
    ProductMenu* menu = menus.world->FindObjectOfType<ProductMenu>();
    // An empty menu gives null here, which ends the benchmark with an error before anything is
    // opened.
    ExpandableList* list = menu->lists().empty() ? nullptr : menu->lists().front().get();
    if (!list) {
        state.SkipWithError("the menu has no list");
        return;
    }
    list->Open();
    // Lets the opening of the list play out before the clock starts, so the timed frames show it
    // in its open state.
    for (int i = 0; i < 30; ++i)
        menus.world->Tick();
    int frame = 0;
    size_t quads = 0;
    for (auto _ : state) {
        // x runs from 40 to 270 and y from 200 to 440. The periods 24 and 7 share no factor, so a
        // position returns only after 168 frames: frame 24 is back at x 40, but with y at 320.
        Input::SetMousePosition({40.0f + (frame % 24) * 10.0f, 200.0f + (frame % 7) * 40.0f});
        menus.world->Tick(1.0f / 60);
        UIDrawList widgets = BuildDrawList();
        quads = widgets.quads.size();
        benchmark::DoNotOptimize(widgets);
        ++frame;
    }
    int tiles = 0;
    // Counts after the timed loop and takes in active children only, as activeSelf() adds 1 or 0.
    for (int i = 0; i < list->grid->transform()->childCount(); ++i)
        tiles += list->grid->transform()->GetChild(i)->gameObject()->activeSelf();
    state.counters["tiles"] = tiles;
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);

}  // namespace
