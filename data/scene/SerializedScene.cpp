/*
 * Turns the products in the room into a flat list of records and back, with JSON as the stored
 * form. PackFromScene sorts products by how deep they stand in their support chain, and
 * UnpackToScene recreates them in that order, so a carrier exists before its load. A second pass
 * then checks grounding and restores accessory groups. ToJson and FromJson convert the text, and
 * FromJson applies the size limits before a snapshot is accepted.
 */
#include "data/scene/SerializedScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoDraggableSurfaceObject.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "core/Product.h"
#include "core/SnapPoint.h"
#include "data/server/Dealer.h"
#include "data/server/JsonRecordReader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Culture.h"
#include "platform/system/JsonText.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;

namespace {

// The shortest decimal that reads back as the same float, so 1.45f is written "1.45".
double Shortest(float f) {
    // JSON has no NaN or infinity, so these become 0. Going through text matters because widening
    // 1.45f directly would give 1.4500000476837158.
    if (!std::isfinite(f)) return 0;
    return std::strtod(Culture::FormatFloat(f).c_str(), nullptr);
}

// Writes the fields a Reflect lists, in its order; positions as {"x", "y"}.
class SnapshotWriter : public Reflector {
public:
    explicit SnapshotWriter(Json& out) : _out(out) { _out = Json::object(); }

protected:
    void OnField(const char* name, void* address, const FieldType& type) override {
        Json& member = _out[name];
        // Types are told apart by the address of their FieldType, which relies on FieldTypeOf
        // returning one shared object per type.
        if (&type == &FieldTypeOf<Vector2>()) {
            const Vector2& v = *static_cast<const Vector2*>(address);
            member = Json::object();
            member["x"] = Shortest(v.x);
            member["y"] = Shortest(v.y);
        } else if (&type == &FieldTypeOf<std::vector<SerializedProduct>>()) {
            member = Json::array();
            for (SerializedProduct& p : *static_cast<std::vector<SerializedProduct>*>(address)) {
                // The nested writer fills the new array element in place. Its reference is used
                // only until the next emplace_back, which may move the elements.
                SnapshotWriter writer(member.emplace_back());
                p.Reflect(writer);
            }
        } else {
            type.Save(address, member);
        }
    }

private:
    Json& _out;
};

}  // namespace

// The names given here become the JSON member names, so renaming one changes the stored format.
void SerializedScene::Reflect(Reflector& r) {
    r.Field("seriesID", seriesID);
    r.Field("products", products);
    r.Field("drivers", drivers);
    r.Field("faders", faders);
}

int32_t SerializedScene::GetProductHierarchyLevel(Product* product) {
    int32_t level = 0;
    // A support chain never loops in a sound room; the bound keeps a broken one finite.
    const size_t bound = Product::all.size() + 1;
    // Counts the steps down to the room: a board on the wall is 0, a box on it 1, an item on that
    // box 2. A null product gives 0. With three products in the room, a looping chain stops at
    // level 4.
    for (Product* p = product ? product->GetSupportProduct() : nullptr; p && static_cast<size_t>(level) < bound;
         p = p->GetSupportProduct())
        ++level;
    return level;
}

SerializedScene SerializedScene::PackFromScene() {
    std::vector<std::pair<int32_t, Product*>> placed;
    for (Product* p : Product::all) {
        auto* furniture = dynamic_cast<SkarvoProduct*>(p);
        // The activeSelf test also leaves out products that EmptyRoom has switched off but that
        // are not destroyed until the end of the frame.
        if (!furniture || !p->gameObject()->activeSelf() || furniture->GetKey() == "ignore") continue;
        placed.emplace_back(GetProductHierarchyLevel(p), p);
    }
    // Stable, so products of equal level keep their order in Product::all: A(1), B(0), C(0)
    // becomes B, C, A.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return a.first < b.first;
    });
    std::vector<Product*> sorted;
    sorted.reserve(placed.size());
    for (const auto& entry : placed)
        sorted.push_back(entry.second);

    SerializedScene scene;
    // Each record is built with the whole sorted list at hand; UnpackToScene passes its own list
    // in the same order when it reads the records back.
    scene.products.reserve(sorted.size());
    for (Product* p : sorted)
        scene.products.emplace_back(p, sorted);
    // Without a current series the id stays 0, which SceneLoader treats as not set.
    if (const Dealer::Data::Series* series = Dealer::Data::Series::current()) scene.seriesID = series->serieID;
    scene.drivers = SkarvoProductOverview::driverCountOffset();
    scene.faders = SkarvoProductOverview::faderCountOffset();
    return scene;
}

void SerializedScene::UnpackToScene() const {
    std::vector<Product*> created;
    created.reserve(products.size());
    // Listed once: the records only add products, never room surfaces.
    const std::vector<StandardConfigurator::Surface*> room = SerializedProduct::RoomSurfaces();
    // A skipped record still adds a null entry, so positions in the created list match those in
    // the records. Each record sees only the products created before it, which is why carriers
    // must come first.
    for (const SerializedProduct& record : products)
        created.push_back(record.productKey == "ignore" ? nullptr : record.Deserialize(created, room));

    // Waits until all records have been handled: completing a group fills free snap points, and
    // done earlier it could take a point that belongs to a later record.
    for (size_t i = 0; i < created.size(); ++i) {
        Product* product = created[i];
        if (!product) {
            Log::Warning("spawnedProducts[" + std::to_string(i) + "] is null");
            continue;
        }
        if (auto* surface = dynamic_cast<SkarvoDraggableSurfaceObject*>(product->draggable())) surface->CheckGrounded();
        Log::Info("Checking hProduct " + product->gameObject()->name, product);
        CompleteAccessoryGroups(product);
    }
    SkarvoProductOverview::SetDriverCountOffset(drivers);
    SkarvoProductOverview::SetFaderCountOffset(faders);
}

void SerializedScene::CompleteAccessoryGroups(Product* product) {
    auto* furniture = dynamic_cast<SkarvoProduct*>(product);
    if (!furniture) return;
    for (AccessoryGroup& group : furniture->accessoryButtons) {
        SkarvoProduct* main = group.mainProduct.get();
        Log::Info("Checking agroup " + (main ? main->gameObject()->name : std::string()), product);
        // True when the product on this setter's point was made from the group's main product. The
        // comparison is by source template, since the placed product is a copy.
        auto holdsMain = [main](const AccessoryGroup::SetSnap& s) {
            DraggableSnap* occupier = s.point ? s.point->occupier() : nullptr;
            Product* placed = occupier ? occupier->product() : nullptr;
            return main && placed && placed->sourcePrefab.get() == main;
        };
        // A group whose main product is not mounted on one of its points is left alone.
        if (std::none_of(group.setters.begin(), group.setters.end(), holdsMain)) continue;
        Log::Info("Fits!", product);
        for (const AccessoryGroup::SetSnap& s : group.setters) {
            SnapPoint* point = s.point.get();
            DraggableSnap* templ = s.draggable.get();
            // Points already filled by restored records are kept, so accessories are not doubled;
            // only the gaps get a new copy.
            if (!point || !templ || point->occupied()) continue;
            DraggableSnap* clone = World::Current().Instantiate(templ);
            Product* placed = clone ? clone->product() : nullptr;
            if (placed) {
                placed->spawnWithStartProducts = false;
                // The copy must name its template here, because the loop below recognises group
                // members by their source template.
                placed->sourcePrefab = templ->product();
            }
            if (auto* snap = dynamic_cast<SkarvoDraggableSnap*>(clone)) snap->SetPoint(point);
        }
        // The group's products act as one again (erasing one detaches the set).
        for (const AccessoryGroup::SetSnap& s : group.setters) {
            DraggableSnap* occupier = s.point ? s.point->occupier() : nullptr;
            auto* placed = occupier ? dynamic_cast<SkarvoProduct*>(occupier->product()) : nullptr;
            // Covers restored and newly made accessories alike. A different product on the same
            // point has another template and does not join the group.
            Product* templ = placed ? placed->sourcePrefab.get() : nullptr;
            if (templ && templ->draggable() == s.draggable.get()) placed->SetGroup(&group);
        }
    }
}

std::string SerializedScene::ToJson() {
    Json doc;
    SnapshotWriter writer(doc);
    Reflect(writer);
    return doc.dump();
}

bool SerializedScene::FromJson(const std::string& text, SerializedScene& out, std::string& error) {
    // The cheap checks come before parsing, so oversized or deeply nested text never reaches the
    // reader. The size limit is 16,777,216 bytes, and a text of exactly that length passes.
    if (text.size() > kMaxTextBytes) {
        error = "Scene data is too large: " + std::to_string(text.size()) + " bytes";
        return false;
    }
    if (JsonText::NestingDepth(text, kMaxDepth) > kMaxDepth) {
        error = "Scene data is nested too deeply";
        return false;
    }
    SerializedScene scene;
    std::string reason;
    if (!Ombrix::ServerUtilities::JsonRecordReader::Read(text, scene, reason)) {
        error = "Scene data could not be read: " + reason;
        return false;
    }
    // The product count is known only after reading, so it is checked on the local scene before
    // that is moved to the caller.
    if (scene.products.size() > kMaxProducts) {
        error = "Scene data holds too many products: " + std::to_string(scene.products.size());
        return false;
    }
    out = std::move(scene);
    return true;
}
