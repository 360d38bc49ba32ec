/*
 * Uploads a mesh once, at construction, into a vertex array with one interleaved vertex buffer and
 * one index buffer, then draws it from there. Later edits to the Mesh don't reach the GPU copy;
 * that takes a new GLMesh. Construction and drawing need a current GL context, while destruction
 * checks the shared flag first.
 */
#include "platform/render/GLMesh.h"

#include <atomic>
#include <vector>

#include "platform/render/GLHeaders.h"
#include "platform/render/Mesh.h"

#if SKARVO_HAS_GL

namespace {
// Backends on other threads (ShaderWarmUp) upload meshes too.
std::atomic<uint64_t> g_uploads{0};
}  // namespace

// The atomic increment gives each upload its own serial even across threads, starting at 1.
GLMesh::GLMesh(const Mesh& mesh, std::shared_ptr<bool> contextAlive)
    : _serial(++g_uploads), _alive(std::move(contextAlive)) {
    size_t n = mesh.vertices.size();
    // Zero filled, so vertices without a matching normal or uv get zeros.
    std::vector<float> data(n * 8, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        float* v = &data[i * 8];
        v[0] = mesh.vertices[i].x;
        v[1] = mesh.vertices[i].y;
        v[2] = mesh.vertices[i].z;
        if (i < mesh.normals.size()) {
            v[3] = mesh.normals[i].x;
            v[4] = mesh.normals[i].y;
            v[5] = mesh.normals[i].z;
        }
        if (i < mesh.uv.size()) {
            v[6] = mesh.uv[i].x;
            v[7] = mesh.uv[i].y;
        }
    }
    // Indices past the vertex array would read outside the buffer: drop those triangles.
    std::vector<uint32_t> indices;
    indices.reserve(mesh.triangles.size());
    // Leftover indices that don't complete a triangle are ignored. With 4 vertices, triangle 2, 3,
    // 4 is dropped because 4 is out of range.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a < n && b < n && c < n) indices.insert(indices.end(), {a, b, c});
    }
    _indexCount = static_cast<int>(indices.size());

    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &_ibo);
    // The vertex array records this binding, so it must be made while _vao is bound; Draw then
    // needs to bind only _vao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Unbinding keeps later index buffer bindings from altering this mesh's vertex array.
    glBindVertexArray(0);
}

GLMesh::~GLMesh() {
    if (!_alive || !*_alive) return;  // the context is gone, and its objects with it
    glDeleteBuffers(1, &_vbo);
    glDeleteBuffers(1, &_ibo);
    glDeleteVertexArrays(1, &_vao);
}

void GLMesh::Draw() const {
    if (_indexCount == 0) return;
    glBindVertexArray(_vao);
    glDrawElements(GL_TRIANGLES, _indexCount, GL_UNSIGNED_INT, nullptr);
}

#endif
