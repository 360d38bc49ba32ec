#pragma once
#include <cstdint>
#include <memory>

#include "platform/render/GpuResource.h"

class Mesh;

// A mesh's vertex array, vertex buffer (position, normal, uv interleaved) and
// index buffer.
class GLMesh final : public GpuResource {
public:
    GLMesh(const Mesh& mesh, std::shared_ptr<bool> contextAlive);
    ~GLMesh() override;

    void Draw() const;
    bool belongsTo(const std::shared_ptr<bool>& context) const { return _alive == context; }
    // Never the same for two uploads, so passes that cache results can tell meshes apart.
    uint64_t serial() const { return _serial; }

private:
    uint64_t _serial;
    std::shared_ptr<bool> _alive;
    unsigned _vao = 0, _vbo = 0, _ibo = 0;
    int _indexCount = 0;
};
