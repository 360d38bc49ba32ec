#pragma once
#include <memory>
#include <string>

class SkarvoMaterial;
class SkarvoProduct;
class UIImage;

// Pictures of product templates for the menu tiles: rendered off-screen in
// the product's start material (ObjectPicture) and kept as PNG files in the
// user's cache folder, named by a digest of the template file, so a changed
// template gets a new picture. Within a run each picture is made once. Never
// waits on anything but the local renderer.
class ProductPictures {
public:
    static constexpr int kSize = 192;

    // The picture of `templ`, or null when none can be made (no renderer, nothing to draw).
    // With a `material` it offers, the product shows in that one instead of its start material.
    static std::shared_ptr<const UIImage> Get(SkarvoProduct* templ, int size = kSize,
                                              SkarvoMaterial* material = nullptr);
    // Whether Get answers without drawing: the picture is in memory or in the cache folder.
    static bool Ready(SkarvoProduct* templ, int size = kSize, SkarvoMaterial* material = nullptr);
    // A picture drawn takes a tenth of a second and more on a software rasteriser: callers
    // that can wait draw at most kRendersPerFrame a frame. True when this frame has a turn left (and takes it).
    static bool TakeRenderTurn();
    static constexpr int kRendersPerFrame = 1;

    // $SKARVO_CACHE_DIR, else $XDG_CACHE_HOME/skarvo, else ~/.cache/skarvo; pictures go in "product-pictures".
    static std::string CacheFolder();
    // The cache file of a template file's bytes; "" when the file cannot be read.
    static std::string CachePath(const std::string& templateFile, int size);

    struct Counts {
        int rendered = 0;
        int fromDisk = 0;
        int fromMemory = 0;
    };
    static const Counts& counts() { return _counts; }
    // Forgets the pictures held in memory (the files stay).
    static void ClearMemory();

private:
    static std::shared_ptr<UIImage> Render(SkarvoProduct* templ, int size, SkarvoMaterial* material);
    // CachePath of a template (in `material` when it is not the start one), worked out once a run.
    static std::string PathFor(SkarvoProduct* templ, int size, SkarvoMaterial* material);
    static Counts _counts;
    static inline int _turnFrame = -1;
    static inline int _turnsLeft = 0;
};
