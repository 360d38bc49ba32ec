#pragma once
#include <memory>

// Backend data attached to a mesh, texture or render target (buffers, texture
// objects). The owner keeps it in a GpuSlot; the backend re-creates it when the
// owner's version changes or when another backend made it.
class GpuResource {
public:
    virtual ~GpuResource() = default;
};

// Copies start empty: a copy needs its own upload.
struct GpuSlot {
    std::unique_ptr<GpuResource> resource;
    unsigned version = ~0u;

    GpuSlot() = default;
    GpuSlot(const GpuSlot&) {}
    GpuSlot& operator=(const GpuSlot&) {
        resource.reset();
        version = ~0u;
        return *this;
    }
    void Reset() {
        resource.reset();
        version = ~0u;
    }
};
