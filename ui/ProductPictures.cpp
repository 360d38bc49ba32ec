/*
 * Get looks for a picture in memory, then in the cache folder, and only then draws it and stores
 * it in both. The path from PathFor is the key everywhere: it joins the template file's digest, a
 * material digest when needed, the size and the style mark. Drawing uses a detached copy of the
 * product, which is destroyed afterwards. Get does not limit itself: a caller that can wait asks
 * Ready, and if that is false takes a turn from TakeRenderTurn before calling Get. The shared maps
 * and counters have no lock, so calls must not overlap between threads.
 */
#include "ui/ProductPictures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/ObjectPicture.h"
#include "platform/render/UIImage.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Digest.h"
#include "platform/system/Log.h"
#include "platform/system/Time.h"

namespace fs = std::filesystem;

ProductPictures::Counts ProductPictures::_counts;

namespace {
// Bumped when the way pictures are drawn changes, so old files are not reused.
constexpr const char* kStyle = "v1";

// Keyed by cache path. An entry holding null means that drawing was tried and gave nothing. As a
// function's static it is built on first use, whatever the order of static initialisation.
std::map<std::string, std::shared_ptr<UIImage>>& Memory() {
    static std::map<std::string, std::shared_ptr<UIImage>> pictures;
    return pictures;
}

// The initialiser runs for its side effect: it registers the hook that drops the pictures in
// memory when the world resets.
const bool g_reset = [] {
    World::AddResetHook([] { ProductPictures::ClearMemory(); });
    return true;
}();

// The material a new copy starts in: its authored one when offered, else the first offered.
SkarvoMaterial* StartMaterial(SkarvoProduct* p) {
    std::vector<SkarvoMaterial*> offered = p->GetAvailableMaterials();
    if (SkarvoMaterial* m = p->hMaterial.get(); m && std::find(offered.begin(), offered.end(), m) != offered.end())
        return m;
    // Null when no material is offered; Render then leaves the product's material alone.
    return offered.empty() ? nullptr : offered.front();
}

// A ready-made group as it comes into the room: each product in its material
// on its carrier's point, mirrored where it is. Null when its first product is missing.
GameObject* GroupCopy(World& world, const SkarvoProduct& entry) {
    // One entry per row of spawnInstead, null for a part that could not be made, so
    // suppProductIndex keeps pointing at the right row. If row 1 is missing, a row 2 mounted on
    // index 1 finds no carrier and is dropped too, while a row 3 on index 0 is unaffected.
    std::vector<GameObject*> made;
    for (const SerializedProduct& r : entry.spawnInstead) {
        SkarvoProduct* part = CatalogueServices::FindProduct(r.productKey);
        GameObject* copy = part ? world.CloneDetached(part->gameObject()) : nullptr;
        Transform* mount = nullptr;
        // The carrier must be an earlier row, as `made` holds only those so far. The first row
        // needs none.
        if (copy && !made.empty() && r.suppProductIndex >= 0 && r.suppProductIndex < static_cast<int>(made.size()) &&
            made[r.suppProductIndex])
            for (SkarvoSnapPoint* point : made[r.suppProductIndex]->GetComponentsInChildren<SkarvoSnapPoint>(true))
                if (point->id == r.suppAttachId) mount = point->transform();
        // A part without a mount would stay outside the returned root and not be destroyed along
        // with it.
        if (copy && !made.empty() && !mount) {
            world.DestroyImmediate(copy);
            copy = nullptr;
        }
        if (copy) {
            // Only noted here; Render applies it through StartMaterial, provided the part offers
            // it.
            if (auto* p = copy->GetComponent<SkarvoProduct>())
                if (SkarvoMaterial* m = CatalogueServices::FindMaterial(r.materialKey)) p->hMaterial = m;
            if (mount) {
                copy->transform()->SetParent(mount, false);
                copy->transform()->SetLocalPositionAndRotation({0, 0, 0}, Quaternion::identity());
                // A negative x scale mirrors the part across its mount.
                copy->transform()->SetLocalScale({r.flipped ? -1.0f : 1.0f, 1, 1});
            }
        }
        if (made.empty() && !copy) return nullptr;
        made.push_back(copy);
    }
    return made.empty() ? nullptr : made.front();
}

// SHA-256 of a file's bytes; "" when it cannot be read.
std::string FileDigest(const std::string& file) {
    std::vector<uint8_t> bytes;
    if (file.empty() || !ImageCodec::ReadFile(file, bytes)) return "";
    return Digest::Sha256Hex(std::string(bytes.begin(), bytes.end()));
}

// For digest "ab12" and size 192 the file is named "ab12-192-v1.png".
std::string PathOf(const std::string& digest, int size) {
    return ProductPictures::CacheFolder() + "/" + digest + "-" + std::to_string(size) + "-" + kStyle + ".png";
}

std::string TemplateFile(SkarvoProduct* templ) {
    World* world = templ->gameObject()->world();
    if (!world) return "";
    std::string path = world->assets().PathOf(templ->gameObject());
    return path.empty() ? "" : world->assets().FullPath(path);
}
// `material` when `templ` offers it and does not start in it: the picture in another material.
SkarvoMaterial* OtherMaterial(SkarvoProduct* templ, SkarvoMaterial* material) {
    // Null stands for the plain picture, so asking for the start material by name shares its file
    // with asking for none.
    if (!material || material == StartMaterial(templ)) return nullptr;
    std::vector<SkarvoMaterial*> offered = templ->GetAvailableMaterials();
    return std::find(offered.begin(), offered.end(), material) != offered.end() ? material : nullptr;
}
}  // namespace

// A variable that is set but empty counts as unset. SKARVO_CACHE_DIR is taken as it stands, while
// the other places get a folder of their own below them.
std::string ProductPictures::CacheFolder() {
    std::string base;
    if (const char* c = std::getenv("SKARVO_CACHE_DIR"); c && *c)
        base = c;
    else if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
        base = std::string(x) + "/skarvo";
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.cache/skarvo";
    else
        base = fs::temp_directory_path().string() + "/skarvo-cache";
    return base + "/product-pictures";
}

std::string ProductPictures::CachePath(const std::string& templateFile, int size) {
    const std::string digest = FileDigest(templateFile);
    return digest.empty() ? "" : PathOf(digest, size);
}

void ProductPictures::ClearMemory() {
    Memory().clear();
    // Gives the next TakeRenderTurn a fresh allowance, even within the same frame.
    _turnFrame = -1;
}

std::string ProductPictures::PathFor(SkarvoProduct* templ, int size, SkarvoMaterial* material) {
    // The template files stay as they are during a run: each is read and digested once.
    static std::map<std::string, std::string> digests;
    const std::string file = TemplateFile(templ);
    auto it = digests.find(file);
    // A failed digest is kept as "" too, so an unreadable file is not tried again.
    if (it == digests.end()) it = digests.emplace(file, FileDigest(file)).first;
    if (it->second.empty()) return "";
    SkarvoMaterial* other = OtherMaterial(templ, material);
    // Sixteen hex digits of the key's digest keep the file name short and free of characters a
    // path could not hold.
    return PathOf(other ? it->second + "-" + Digest::Sha256Hex(other->GetKey()).substr(0, 16) : it->second, size);
}

// Also true when Get would return null without drawing, so a caller waiting for its turn does not
// wait for a picture that cannot come.
bool ProductPictures::Ready(SkarvoProduct* templ, int size, SkarvoMaterial* material) {
    if (!templ) return true;
    const std::string path = PathFor(templ, size, material);
    std::error_code ec;
    return path.empty() || Memory().count(path) || fs::exists(path, ec);
}

// With one render per frame, the first call in frame 10 gets true, the second false, and the first
// in frame 11 true again. The turn is spent whether or not the caller then draws.
bool ProductPictures::TakeRenderTurn() {
    if (Time::frameCount() != _turnFrame) {
        _turnFrame = Time::frameCount();
        _turnsLeft = kRendersPerFrame;
    }
    if (_turnsLeft <= 0) return false;
    --_turnsLeft;
    return true;
}

std::shared_ptr<const UIImage> ProductPictures::Get(SkarvoProduct* templ, int size, SkarvoMaterial* material) {
    if (!templ) return nullptr;
    const std::string path = PathFor(templ, size, material);
    if (path.empty()) {
        Log::Warning("No template file for the picture of " + templ->gameObject()->name, templ);
        return nullptr;
    }
    if (auto it = Memory().find(path); it != Memory().end()) {
        // Counts remembered failures as well, where the picture returned is null.
        ++_counts.fromMemory;
        return it->second;
    }
    std::error_code ec;
    if (fs::exists(path, ec)) {
        // A file that does not load falls through to drawing, and the new picture takes its place.
        if (std::shared_ptr<UIImage> image = UIImage::LoadFile(path)) {
            ++_counts.fromDisk;
            Memory()[path] = image;
            return image;
        }
    }
    std::shared_ptr<UIImage> image = Render(templ, size, OtherMaterial(templ, material));
    if (!image) {
        // Nothing drawn (no renderer, or nothing visible): not asked again this run, and not stored.
        Memory()[path] = nullptr;
        return nullptr;
    }
    ++_counts.rendered;
    Memory()[path] = image;
    // Written under a temporary name first, so a reader never sees half a file.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::vector<uint8_t> rows(image->pixels.size());
    const size_t stride = static_cast<size_t>(size) * 4;
    // Render stored the rows in reverse of the renderer's order; this turns them back for the
    // encoder.
    for (int y = 0; y < size; ++y)
        std::copy_n(image->pixels.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                    rows.begin() + static_cast<std::ptrdiff_t>((size - 1 - y) * stride));
    const std::string temp = path + ".part";
    if (ImageCodec::WriteFile(temp, ImageCodec::EncodePng(size, size, 4, rows.data()))) fs::rename(temp, path, ec);
    if (ec) Log::Warning("Could not store the product picture " + path + ": " + ec.message());
    return image;
}

std::shared_ptr<UIImage> ProductPictures::Render(SkarvoProduct* templ, int size, SkarvoMaterial* material) {
    World* world = templ->gameObject()->world();
    if (!world) return nullptr;
    GameObject* copy =
        templ->spawnInstead.empty() ? world->CloneDetached(templ->gameObject()) : GroupCopy(*world, *templ);
    if (!copy) return nullptr;
    auto* root = copy->GetComponent<SkarvoProduct>();
    // The requested material goes to the root product alone; carried products show in their own
    // start material.
    for (SkarvoProduct* p : copy->GetComponentsInChildren<SkarvoProduct>(true))
        if (SkarvoMaterial* m = p == root && material ? material : StartMaterial(p)) p->ChangeMaterial(m, false);
    ObjectPicture::Options options;
    options.width = options.height = size;
    std::vector<uint8_t> bottomUp;
    bool drawn = ObjectPicture::Render(*copy, options, bottomUp);
    // Comes before the check of the result, so a failed drawing leaves no copy behind.
    world->DestroyImmediate(copy);
    if (!drawn) return nullptr;
    auto image = std::make_shared<UIImage>(size, size, 4);
    const size_t stride = static_cast<size_t>(size) * 4;
    // Flips the picture vertically: at size 192 a row is 768 bytes, and row 0 goes to row 191.
    for (int y = 0; y < size; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                    image->pixels.begin() + static_cast<std::ptrdiff_t>((size - 1 - y) * stride));
    return image;
}
