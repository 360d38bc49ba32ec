// Headless demo: loads the demo room and templates, places products on each
// other's snap points and surfaces, runs a few frames and prints what stands
// where and what carries what.
#include <cstdio>
#include <string>

#include "core/DraggableSnap.h"
#include "core/Product.h"
#include "core/SnapPoint.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;

namespace {

// Builds a small furnished room in code and reports the result as text, with an exit code that
// scripts can test. main loads the room, makes the products with Spawn, places them with PlaceOn
// and Hang, ticks the world and reads the outcome back through Describe and Where. Placing needs
// the surfaces and products to exist, so main ends with 1 when one is missing. A failed hang still
// lets the report print, but also gives exit code 1.
Product* Spawn(World& world, const std::string& name) {
    std::string error;
    GameObject* t = world.assets().LoadTemplate("demo/templates/" + name + ".json", &error);
    if (!t) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    Product* p = world.Instantiate(t)->GetComponent<Product>();
    p->sourcePrefab = t->GetComponent<Product>();
    return p;
}

// Returns the first surface whose object has this exact name, or null; main tests for null before
// it places anything.
Surface* FindSurface(World& world, const std::string& objectName) {
    for (Surface* s : world.FindObjectsOfType<Surface>())
        if (s->gameObject()->name == objectName) return s;
    return nullptr;
}

// The position is in the surface's own two coordinates, the kind Where prints from localPos, so
// the surface is set first.
void PlaceOn(Product* p, Surface* s, Vector2 at) {
    p->surfaceCollider()->SetSurface(s);
    p->surfaceCollider()->SetPosition(at);
}

// False when the carrier has no snap point of that name or when SetPoint refuses. The module's
// draggable must be a DraggableSnap, since the cast result is used directly.
bool Hang(Product* module, Product* carrier, const std::string& pointName) {
    for (SnapPoint* p : carrier->snapPoints())
        if (p->gameObject()->name == pointName)
            return dynamic_cast<DraggableSnap*>(module->draggable())->SetPoint(p);
    return false;
}

// The id tells apart products made from the same template, such as the two floor cabinets.
std::string Describe(Product* p) {
    std::string s = p->gameObject()->name + " #" + std::to_string(p->GetID());
    return s;
}

std::string Where(Product* p) {
    char buf[160];
    Vector3 w = p->transform()->position();
    // The snap point is asked first, so a product that hangs is reported as hanging even if its
    // surface collider also has a surface.
    if (auto* snap = dynamic_cast<DraggableSnap*>(p->draggable()); snap && snap->point) {
        std::snprintf(buf, sizeof buf, "hangs on %s of %s", snap->point->gameObject()->name.c_str(),
                      Describe(snap->point->product.get()).c_str());
    } else if (SurfaceCollider* sc = p->surfaceCollider(); sc && sc->surface()) {
        Surface* s = sc->surface();
        std::string owner = s->product ? Describe(s->product.get()) : "the room";
        std::snprintf(buf, sizeof buf, "stands on %s of %s at (%.2f, %.2f)", s->gameObject()->name.c_str(),
                      owner.c_str(), sc->localPos().x, sc->localPos().y);
    } else {
        std::snprintf(buf, sizeof buf, "stands free");
    }
    char pos[80];
    std::snprintf(pos, sizeof pos, ", world (%.2f, %.2f, %.2f)", w.x, w.y, w.z);
    return std::string(buf) + pos;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content = "content";
    // The bound i + 1 < argc keeps argv[i + 1] a real argument, so a trailing --content without a
    // value is ignored. If the option is repeated, the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--content") content = argv[i + 1];
    Log::SetEcho(false);

    World world(content);
    std::string error;
    if (!world.LoadScene("demo/room.json", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Surface* wall = FindSurface(world, "BackWall");
    Surface* floor = FindSurface(world, "Floor");
    Product* tall = Spawn(world, "floor_cabinet_70");
    Product* wide = Spawn(world, "floor_cabinet_70");
    Product* upper = Spawn(world, "wall_cabinet_70");
    Product* shelf = Spawn(world, "shelf_70");
    Product* left = Spawn(world, "shelf_35");
    Product* right = Spawn(world, "shelf_35");
    Product* vase = Spawn(world, "vase");
    if (!wall || !floor || !tall || !wide || !upper || !shelf || !left || !right || !vase) return 1;

    // The two cabinets stand 0.35 - (-0.35) = 0.70 apart on the floor's first axis, at the same
    // second coordinate.
    PlaceOn(tall, floor, {-0.35f, 1.5f});
    PlaceOn(wide, floor, {0.35f, 1.5f});
    PlaceOn(upper, wall, {0.0f, 0.6f});
    // The && stops at the first hang that fails, so the later modules then stay unhung.
    bool ok = Hang(shelf, tall, "ShelfMiddle") && Hang(left, wide, "ShelfLeft") && Hang(right, wide, "ShelfRight");
    PlaceOn(vase, tall->surfaces()[0], {0.1f, 0.0f});
    // The report reads positions and snap point states only after these frames, once the
    // components have had their updates.
    for (int i = 0; i < 10; ++i) world.Tick();

    std::printf("Skarvo demo room: %zu products, %zu snap points\n\n", Product::all.size(), SnapPoint::all.size());
    for (Product* p : Product::all) {
        std::printf("%-24s %s\n", Describe(p).c_str(), Where(p).c_str());
        for (Product* c : p->GetSupportedProducts(false)) std::printf("%-24s   carries %s\n", "", Describe(c).c_str());
    }
    std::printf("\nSnap points:\n");
    for (SnapPoint* p : SnapPoint::all) {
        // An occupier is tested before Hidden, so a point that is both prints what it holds.
        std::string state = p->occupier() ? "holds " + Describe(p->occupier()->product()) : (p->Hidden() ? "hidden" : "free");
        std::printf("  %-12s of %-18s %s\n", p->gameObject()->name.c_str(), Describe(p->product.get()).c_str(),
                    state.c_str());
    }
    return ok ? 0 : 1;
}
