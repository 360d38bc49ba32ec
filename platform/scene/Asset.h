#pragma once
#include "platform/scene/Object.h"

// A data object outside the scene (material, surface type, shared list,
// data set...). Lives as long as the world; loaded from a content file or
// created at run time, enumerable by type through the AssetStore.
class Asset : public Object {
    SKARVO_TYPE(Asset, Object)

public:
    // Content path it was loaded from ("" for run-time assets).
    const std::string& path() const { return _path; }

    // Runs once the store holds the asset: after its fields have loaded from
    // content, or right after it was created at run time. The asset counts as
    // enabled from then on.
    virtual void OnLoaded() {}

private:
    friend class AssetStore;
    friend class ContentLoader;
    std::string _path;
};
