/*
 * Turns a widget draw list into pixel-space triangles and draws them with few draw calls. Init
 * must have succeeded before Draw is called. Draw makes two passes: the first resolves each quad's
 * texture and writes its vertices into one shared buffer, the second walks the quads in order and
 * flushes a run when texture, alpha mode or clip changes. Quads are never reordered, because
 * blending depends on their order. Uploaded pictures stay in _textures by key, stamped with a
 * counter that Draw advances and later uses to evict them.
 */
#include "platform/render/GLOverlayRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/GLHeaders.h"
#include "platform/render/GLShaderProgram.h"
#include "platform/render/GLShaderSources.h"
#include "platform/render/GLTexture.h"
#include "platform/render/UIDrawList.h"
#include "platform/render/UIImage.h"
#include "platform/system/Log.h"

#if SKARVO_HAS_GL

namespace {
constexpr int kFloatsPerVertex = 8;  // position 2, uv 2, colour 4
// Counted in Draw calls: an entry idle for exactly 300 stays, at 301 it goes.
constexpr long kForgetAfterFrames = 300;
}  // namespace

GLOverlayRenderer::GLOverlayRenderer(std::shared_ptr<bool> contextAlive) : _alive(std::move(contextAlive)) {
}

GLOverlayRenderer::~GLOverlayRenderer() {
    _textures.clear();
    _program.reset();
    // Without its context the names mean nothing, and deleting them could hit objects of another
    // context.
    if (_alive && *_alive) {
        if (_vbo) glDeleteBuffers(1, &_vbo);
        if (_vao) glDeleteVertexArrays(1, &_vao);
    }
}

bool GLOverlayRenderer::Init(std::string& error) {
    _program = std::make_unique<GLShaderProgram>();
    if (!_program->Build(GLShaderSources::OverlayVertex(), GLShaderSources::OverlayFragment(), error)) return false;
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    // The vertex array remembers this layout and its source buffer, so Draw can refill _vbo
    // without describing the attributes again.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

// Picks the source in order: an asset texture, an in-memory image, then a file path. A bad index,
// malformed image or failed load yields the white texture, so the quad is still drawn.
GLOverlayRenderer::Binding GLOverlayRenderer::Resolve(const UIDrawList& list, int index, unsigned whiteTexture,
                                                      const AssetTexture& assetTexture) {
    if (index < 0 || index >= static_cast<int>(list.textures.size())) return {whiteTexture, false, false};
    const UIDrawList::Texture& t = list.textures[index];
    if (t.texture) return {assetTexture(t.texture), false, true};

    Entry& e = _textures[t.key];
    // Stamped even when loading fails, so a missing file isn't retried while quads keep using it;
    // once evicted, it is tried again.
    e.lastUsed = _frame;
    if (t.image) {
        if (!e.texture || e.version != t.image->version()) {
            const UIImage& img = *t.image;
            // A 64 x 64 picture with 4 channels needs 16384 bytes; the upload would read past a
            // shorter array. The size_t cast keeps the product from overflowing int.
            bool sizeOk = img.width > 0 && img.height > 0 &&
                          img.pixels.size() >= static_cast<size_t>(img.width) * img.height * img.channels;
            if (!sizeOk || (img.channels != 1 && img.channels != 4)) return {whiteTexture, false, false};
            e.texture = std::make_unique<GLTexture>(img.width, img.height, img.channels, img.pixels.data(), _alive);
            e.version = img.version();
            e.alphaOnly = img.channels == 1;
        }
    } else if (!e.texture && !e.failed) {
        std::shared_ptr<UIImage> img = UIImage::LoadFile(t.path);
        if (!img) {
            e.failed = true;  // reported once; drawn white from then on
            Log::Warning("Widget picture not found: " + t.path);
        } else {
            e.texture = std::make_unique<GLTexture>(img->width, img->height, 4, img->pixels.data(), _alive);
        }
    }
    if (!e.texture) return {whiteTexture, false, false};
    return {e.texture->id(), e.alphaOnly, false};
}

void GLOverlayRenderer::Flush(int first, int count) {
    // Takes quads, not vertices: first 2 and count 3 draw 18 vertices from vertex 12.
    if (count > 0) glDrawArrays(GL_TRIANGLES, first * 6, count * 6);
}

void GLOverlayRenderer::Draw(const UIDrawList& list, int width, int height, unsigned whiteTexture,
                             const AssetTexture& assetTexture, RenderStats& stats, int originY) {
    ++_frame;
    if (list.quads.empty()) return;
    // Vertices of every quad first; bindings per quad decide the batches.
    std::vector<Binding> bindings(list.quads.size());
    _vertices.resize(list.quads.size() * 6 * kFloatsPerVertex);
    float* v = _vertices.data();
    for (size_t i = 0; i < list.quads.size(); ++i) {
        const UIDrawList::Quad& q = list.quads[i];
        Binding b = q.kind == UIDrawList::Kind::Solid ? Binding{whiteTexture, false, false}
                                                      : Resolve(list, q.texture, whiteTexture, assetTexture);
        bindings[i] = b;
        float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.xMax(), y1 = q.rect.yMax();
        // uv is top-left based; pictures stored bottom row first flip it.
        float u0 = q.uv.x, u1 = q.uv.xMax();
        // For a uv with y 0.25 and height 0.25, top and bottom are 0.25 and 0.5, or 0.75 and 0.5
        // when the rows run bottom-up.
        float vTop = b.bottomUp ? 1 - q.uv.y : q.uv.y, vBottom = b.bottomUp ? 1 - q.uv.yMax() : q.uv.yMax();
        // Two triangles per quad. Pixel y grows upward, so the upper edge y1 takes vTop.
        const float corners[6][4] = {{x0, y1, u0, vTop}, {x1, y1, u1, vTop},    {x1, y0, u1, vBottom},
                                     {x0, y1, u0, vTop}, {x1, y0, u1, vBottom}, {x0, y0, u0, vBottom}};
        for (const auto& c : corners) {
            *v++ = c[0];
            *v++ = c[1];
            *v++ = c[2];
            *v++ = c[3];
            *v++ = q.color.r;
            *v++ = q.color.g;
            *v++ = q.color.b;
            *v++ = q.color.a;
        }
    }
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(float)), _vertices.data(),
                 GL_STREAM_DRAW);

    // Shifts the full-size output down so that row originY lands on the buffer's row 0; the
    // scissor below needs the same shift.
    glViewport(0, -originY, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.75, where the
    // colour factors would leave 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _program->Use();
    _program->Set("uScreen", static_cast<float>(width), static_cast<float>(height));
    _program->Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);

    int start = 0;
    int n = static_cast<int>(list.quads.size());
    // Runs one step past the end to close the last run. Textures A, A, B flush quads 0-1 at i = 2
    // and quad 2 at i = 3.
    for (int i = 0; i <= n; ++i) {
        bool breakHere = i == n;
        if (!breakHere && i > start) {
            const auto &a = list.quads[start], &b = list.quads[i];
            // Clip rectangles are compared only when both quads are clipped, since an unclipped
            // quad's rectangle has no effect.
            breakHere = bindings[i].id != bindings[start].id || bindings[i].alphaOnly != bindings[start].alphaOnly ||
                        a.clipped != b.clipped || (a.clipped && !(a.clip == b.clip));
        }
        if (!breakHere) continue;
        if (i > start) {
            const auto& q = list.quads[start];
            if (q.clipped) {
                glEnable(GL_SCISSOR_TEST);
                // Rounds outward so partly covered pixels stay: x from 10.4 to 20.2 becomes 10 to
                // 21.
                int x0 = static_cast<int>(std::floor(q.clip.x)), y0 = static_cast<int>(std::floor(q.clip.y));
                int x1 = static_cast<int>(std::ceil(q.clip.xMax())), y1 = static_cast<int>(std::ceil(q.clip.yMax()));
                // An inverted clip becomes an empty one, as GL rejects negative sizes.
                glScissor(x0, y0 - originY, std::max(0, x1 - x0), std::max(0, y1 - y0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, bindings[start].id);
            _program->Set("uAlphaOnly", bindings[start].alphaOnly ? 1.0f : 0.0f);
            Flush(start, i - start);
            ++stats.drawCalls;
        }
        start = i;
    }
    stats.overlayQuads += n;
    // Later passes rely on this: a scissor left on would crop them, and with depth writes off even
    // a depth clear does nothing.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);

    // Anything drawn in this call carries the current stamp and survives. An empty list returns
    // earlier, so eviction waits for the next list with quads.
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (_frame - it->second.lastUsed > kForgetAfterFrames)
            it = _textures.erase(it);
        else
            ++it;
    }
}

#endif
