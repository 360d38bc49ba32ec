#include "MenusFixture.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "catalogue/CatalogueServices.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "data/scene/CatalogueBindings.h"
#include "data/server/Dealer.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Log.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWidget.h"
#include "ui/ExpandableList.h"
#include "ui/ProductInspector.h"
#include "ui/ProductMenu.h"
#include "ui/SeriesMenu.h"

using StandardConfigurator::Product;

MenusFixture::MenusFixture() : world(SKARVO_SOURCE_DIR "/content") {
    CatalogueServices::Reset();
    CatalogueBindings::Install();
    StandardConfigurator::RuntimeUndo::ClearHistory();
    Screen::Set(kWidth, kHeight, 96);
    Input::Reset();
    UIEventSystem::Reset();
    _log = Log::AddListener([this](Log::Level level, const std::string& m, const Object*) {
        if (level != Log::Level::Info) warnings.push_back(m);
    });
}

MenusFixture::~MenusFixture() {
    Log::RemoveListener(_log);
    DealerData::Series::onChanged().RemoveListener(_seriesListener);
    DealerData::Series::SetCurrent(nullptr);
    StandardConfigurator::RuntimeUndo::ClearHistory();
    Input::Reset();
    UIEventSystem::Reset();
    if (context) Graphics::SetBackend(nullptr);
}

bool MenusFixture::Build(bool withRenderer) {
    if (withRenderer) {
        std::string error;
        context = HeadlessContext::Create(error);
        auto backend = context ? GLRenderBackend::Create(error) : nullptr;
        if (!backend) {
            context.reset();
            return false;
        }
        Graphics::SetBackend(std::move(backend));
    }
    Log::SetEcho(false);
    std::string error;
    if (!world.LoadScene("room/room.json", &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    GameObject* templ = world.assets().LoadTemplate("ui/menus.json", &error);
    if (!templ) {
        ADD_FAILURE() << error;
        return false;
    }
    menus = world.Instantiate(templ);
    world.CreateGameObject("UI Camera", menus->transform())->AddComponent<UICamera>();

    // The demo series as the service's dealer record lists them.
    dealer = world.assets().Create<Dealer>("dealer");
    std::ifstream in(SKARVO_SOURCE_DIR "/content/catalogue/series.json");
    const nlohmann::json catalogue = nlohmann::json::parse(in);
    for (const auto& s : catalogue["series"]) {
        DealerData::Series series;
        series.serieID = s["serieID"];
        series.key = s["key"];
        for (const auto& c : s["categories"]) {
            DealerData::Category category{c["key"], {}};
            for (const auto& p : c["products"])
                category.products.push_back({p, {}});
            series.categories.push_back(category);
        }
        dealer->data.series.push_back(series);
    }
    seriesMenu = world.FindObjectOfType<SeriesMenu>();
    productMenu = world.FindObjectOfType<ProductMenu>();
    inspector = ProductInspector::instance();
    if (!seriesMenu || !productMenu || !inspector) {
        ADD_FAILURE() << "the menus are not authored";
        return false;
    }
    seriesMenu->dealer = dealer;
    // The left menu's part: the product list follows the current series.
    _seriesListener = DealerData::Series::onChanged().AddListener([this] {
        productMenu->Setup();
    });
    world.Tick();
    return true;
}

void MenusFixture::Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.02f)
        world.Tick(0.02f);
}

void MenusFixture::ChooseSeries() {
    seriesMenu->Open();
    Run(0.6f);
}

GameObject* MenusFixture::Named(const std::string& name, GameObject* under) const {
    std::vector<GameObject*> stack;
    if (under)
        stack.push_back(under);
    else
        for (GameObject* r : world.RootObjects())
            stack.push_back(r);
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (go->name == name && go->activeInHierarchy()) return go;
        for (int i = go->transform()->childCount() - 1; i >= 0; --i)
            stack.push_back(go->transform()->GetChild(i)->gameObject());
    }
    return nullptr;
}

Vector2 MenusFixture::CentreOf(UIWidget* w) const {
    Rect r = w->worldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

Vector2 MenusFixture::CentreOf(GameObject* go) const {
    auto* w = go ? go->GetComponent<UIWidget>() : nullptr;
    if (!w) {
        ADD_FAILURE() << "no widget on " << (go ? go->name : "nothing");
        return {};
    }
    return CentreOf(w);
}

void MenusFixture::Click(Vector2 at) {
    pointer.Tap(at);
    world.Tick();
}

Vector2 MenusFixture::ScreenOf(Product* p) const {
    Bounds b(p->transform()->position(), {});
    bool any = false;
    for (MeshRenderer* r : p->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
        if (any)
            b.Encapsulate(r->bounds());
        else
            b = r->bounds();
        any = true;
    }
    Vector3 s = Camera::main()->WorldToScreenPoint(b.center);
    return {s.x, s.y};
}

GameObject* MenusFixture::Category(const std::string& title, GameObject* menu) const {
    for (ExpandableList* l : ExpandableList::all()) {
        if (!l->gameObject()->activeInHierarchy()) continue;
        if (menu && !l->transform()->IsChildOf(menu->transform())) continue;
        GameObject* t = Named("Title", l->gameObject());
        auto* label = t ? t->GetComponent<UILabel>() : nullptr;
        if (label && label->text() == title) return l->gameObject();
    }
    ADD_FAILURE() << "no category " << title;
    return nullptr;
}

GameObject* MenusFixture::Tile(GameObject* category, const std::string& key) const {
    GameObject* tile = category ? Named(key, category) : nullptr;
    if (!tile) ADD_FAILURE() << "no tile " << key;
    return tile;
}

SkarvoProduct* MenusFixture::DragOut(GameObject* tile, Vector2 to) {
    const size_t before = Product::all.size();
    pointer.Drag(CentreOf(tile), to, 8);
    world.Tick();
    for (size_t i = before; i < Product::all.size(); ++i) {
        auto* p = dynamic_cast<SkarvoProduct*>(Product::all[i]);
        if (p && p->GetKey() == tile->name && p->gameObject()->activeInHierarchy()) return p;
    }
    ADD_FAILURE() << tile->name << " was not placed";
    return nullptr;
}

std::string MenusFixture::SaveScreenshot(const std::string& name) {
    std::string path = std::string(SKARVO_BINARY_DIR) + "/" + name + ".png";
    std::string error;
    if (!FrameCapture::SaveToFile(path, kWidth, kHeight, error)) ADD_FAILURE() << error;
    return path;
}
