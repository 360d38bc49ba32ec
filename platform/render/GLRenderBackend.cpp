/*
 * Draws frames through OpenGL: BeginFrame picks a scene buffer, DrawView and DrawOverlay fill it,
 * and EndFrame resolves it into a render target or onto the window. When a multisampled frame
 * would take more memory than allowed, the draws are recorded instead and replayed once per
 * horizontal band; a progressive frame leaves that replay to repeated ContinueFrame calls. Before
 * a view is shaded its shadow, ambient occlusion and ground contact maps are made, and digests of
 * their inputs let unchanged maps be reused. GL copies of meshes, textures and targets hang on
 * those objects and share one flag that tells whether this backend still lives. Without OpenGL the
 * same interface is built from empty bodies.
 */
#include "platform/render/GLRenderBackend.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserGpu.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/math/Mathf.h"
#include "platform/render/CasterMotion.h"
#include "platform/render/Digest64.h"
#include "platform/render/GLFramebuffer.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/GLHighlightPass.h"
#include "platform/render/GLMesh.h"
#include "platform/render/GLOverlayRenderer.h"
#include "platform/render/GLPostProcess.h"
#include "platform/render/GLShaderProgram.h"
#include "platform/render/GLShaderSources.h"
#include "platform/render/GLTexture.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Texture2D.h"
#include "platform/render/UIDrawList.h"
#include "platform/system/Log.h"

// Overwrites just the settings that vary with frame quality. Band size, progressive drawing,
// contact shadow and occlusion settings and the light limit keep the values they had.
void GLRenderBackend::Options::Apply(const RenderQuality::Frame& f) {
    samples = f.samples;
    ambientOcclusion = f.ambientOcclusion;
    renderScale = f.scale;
    smoothEdges = f.smoothEdges;
    shadowMapSize = f.shadowMapSize;
    fastShading = f.fastShading;
}

#if SKARVO_HAS_GL

namespace {

// Also the size of the stack arrays in ApplyLights, whose light cap is clamped to it.
constexpr int kMaxLights = 16;  // MAX_LIGHTS of the lit shader
// The lit shaders' samplers are tied to these units once, in Init. Main and occlusion are bound
// per material, the other three per view. The full-screen map passes use units 0 and 1 for their
// own inputs, which is harmless only because they run before a view binds its materials.
enum Unit { kUnitMain = 0, kUnitOcclusion = 1, kUnitShadow = 2, kUnitAO = 3, kUnitContact = 4 };

// Inverse transpose of the upper 3x3, column-major; its sign follows the determinant.
void NormalMatrix(const Matrix4x4& m, float out[9], float* determinant = nullptr) {
    auto a = [&](int r, int c) { return m.at(r, c); };
    // The nine cofactors carry their signs in the order of the products, so no alternating sign is
    // applied later. A scale of (2, 1, 1) gives c00 = 1, c11 = 2, c22 = 2 and a determinant of 2,
    // hence a normal scale of (0.5, 1, 1).
    float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    float c10 = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
    float c11 = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
    float c12 = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
    float c20 = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    float c21 = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
    float c22 = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    if (determinant) *determinant = det;
    // A flattened model has no inverse: its normals become zero rather than infinite. The
    // determinant handed out above is the raw one, so its sign stays usable for the winding.
    float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // Cofactor matrix over the determinant is the inverse transpose; element (r, c) at [c * 3 + r].
    const float cof[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[c * 3 + r] = cof[r][c] * inv;
}

// Opaque drawing that writes depth, over the whole of `fbo`.
void BeginDepthPass(GLuint fbo, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor box and the depth mask, so both are reset here, before a caller
    // clears. Whatever an earlier view left set would otherwise keep old depths in part of the
    // map.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Takes clip coordinates of -1 to 1 to the 0 to 1 range of texture coordinates and stored depth:
// -1 becomes 0, 0 becomes 0.5 and 1 becomes 1.
Matrix4x4 ShadowBias() {
    Matrix4x4 b = Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
    b.at(0, 3) = b.at(1, 3) = b.at(2, 3) = 0.5f;
    return b;
}

// Asks for the extensions one at a time, since core profiles no longer return them as a single
// string. Whole names are compared, so a name that merely begins with another does not match.
bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (ext && std::strcmp(ext, name) == 0) return true;
    }
    return false;
}

struct PixelRect {
    int x, y, w, h;
};

// Rounds the edges and not the size, so rectangles that touch before rounding still touch after
// it. One from 10.4 with width 10.4 ends at 20.8 and becomes 10 to 21, and a neighbour starting at
// 20.8 starts at 21. A negative size becomes an empty rectangle.
PixelRect Round(const Rect& r) {
    int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    int x1 = static_cast<int>(std::lround(r.xMax())), y1 = static_cast<int>(std::lround(r.yMax()));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

std::unique_ptr<GLRenderBackend> GLRenderBackend::Create(std::string& error) {
    return Create(Options(), error);
}

// Needs a current GL context. When Init fails, the half-built backend is destroyed on return and
// the caller gets null, with the reason in `error`.
std::unique_ptr<GLRenderBackend> GLRenderBackend::Create(const Options& options, std::string& error) {
    std::unique_ptr<GLRenderBackend> backend(new GLRenderBackend(options));
    if (!backend->Init(error)) return nullptr;
    return backend;
}

// The flag is shared with the GL objects this backend makes for meshes, textures and targets. They
// may outlive it, and they also use the flag to tell whose context they belong to.
GLRenderBackend::GLRenderBackend(const Options& o) : options(o), _alive(std::make_shared<bool>(true)) {
}

// The context must still be current. The backend's own objects go first, while the flag is still
// true, so that they delete their GL names; the flag is cleared last, for those owned elsewhere.
GLRenderBackend::~GLRenderBackend() {
    // Objects still attached to meshes and textures see the flag and leave the GL alone.
    _lit.reset();
    _litFast.reset();
    _depth.reset();
    _ao.reset();
    _blur.reset();
    _contact.reset();
    _groundHeight.reset();
    _groundContact.reset();
    _groundBlur.reset();
    _scene.reset();
    _screenCopy.reset();
    _progressOut.reset();
    _readBand.reset();
    _shadow.reset();
    _shadowKept.reset();
    _groundHeightKept.reset();
    _normalDepth.reset();
    _aoA.reset();
    _aoB.reset();
    _white.reset();
    _noPicture.reset();
    _noOcclusionMap.reset();
    _noOcclusion.reset();
    _noContact.reset();
    _overlay.reset();
    _post.reset();
    _highlight.reset();
    if (_emptyVao) glDeleteVertexArrays(1, &_emptyVao);
    *_alive = false;
}

// Builds what does not depend on the frame's size: the programs, the small white textures and the
// helper passes. It stops at the first failure with `error` filled in. What was built by then
// stays in the members for the destructor.
bool GLRenderBackend::Init(std::string& error) {
    // glGetString returns null when no context is current, which makes it a cheap test before any
    // other GL call.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        error = "no current OpenGL context";
        return false;
    }
    auto build = [&](std::unique_ptr<GLShaderProgram>& p, const char* vs, const char* fs, const char* what) {
        p = std::make_unique<GLShaderProgram>();
        std::string why;
        if (p->Build(vs, fs, why)) return true;
        error = std::string(what) + " shader: " + why;
        return false;
    };
    if (!build(_lit, GLShaderSources::LitVertex(), GLShaderSources::LitFragment(), "lit")) return false;
    if (!build(_litFast, GLShaderSources::LitVertex(), GLShaderSources::LitFragment(true), "lit")) return false;
    if (!build(_depth, GLShaderSources::DepthVertex(), GLShaderSources::DepthFragment(), "depth")) return false;
    if (!build(_ao, GLShaderSources::FullscreenVertex(), GLShaderSources::AmbientOcclusionFragment(), "occlusion"))
        return false;
    if (!build(_blur, GLShaderSources::FullscreenVertex(), GLShaderSources::BlurFragment(), "blur")) return false;
    if (!build(_contact, GLShaderSources::FullscreenVertex(), GLShaderSources::GroundContactFragment(), "contact"))
        return false;

    // BeginFrame clamps the wanted sample count to this limit, as creating a buffer with more
    // samples fails.
    glGetIntegerv(GL_MAX_SAMPLES, &_maxSamples);
    if (HasExtension("GL_EXT_texture_filter_anisotropic") || HasExtension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(0x84FF /* GL_MAX_TEXTURE_MAX_ANISOTROPY */, &_maxAnisotropy);
    const unsigned char white[4] = {255, 255, 255, 255};
    _white = std::make_unique<GLTexture>(white, _alive);
    // Core profiles refuse to draw with no vertex array bound, even when the shader reads no
    // attributes. The full-screen passes bind this empty one.
    glGenVertexArrays(1, &_emptyVao);
    _overlay = std::make_unique<GLOverlayRenderer>(_alive);
    std::string why;
    if (!_overlay->Init(why)) {
        error = "overlay shader: " + why;
        return false;
    }
    _post = std::make_unique<GLPostProcess>(_alive);
    if (!_post->Init(why)) {
        error = "post-process shader: " + why;
        return false;
    }
    _highlight = std::make_unique<GLHighlightPass>();
    if (!_highlight->Init(why)) {
        error = "highlight shader: " + why;
        return false;
    }

    // Sampler bindings are kept by the program, so setting them once serves all later frames. Both
    // variants need them, because DrawViewNow chooses between the two per view.
    for (GLShaderProgram* lit : {_lit.get(), _litFast.get()}) {
        lit->Use();
        lit->Set("uMainTex", static_cast<int>(kUnitMain));
        lit->Set("uOcclusionMap", static_cast<int>(kUnitOcclusion));
        lit->Set("uShadowMap", static_cast<int>(kUnitShadow));
        lit->Set("uAOTex", static_cast<int>(kUnitAO));
        lit->Set("uContactTex", static_cast<int>(kUnitContact));
    }
    // A shadow sampler must always see a depth texture, even when shadows are off.
    if (!Ensure(_shadow, static_cast<int>(GLFramebuffer::Kind::DepthTexture), 1, 1, 1)) {
        error = "cannot create a depth texture";
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    _rendererName = renderer ? renderer : "";
#ifdef __EMSCRIPTEN__
    // The page's context names itself generically; the unmasked name tells a software rasteriser apart.
    if (std::string unmasked = BrowserGpu::UnmaskedRenderer(); !unmasked.empty()) _rendererName = unmasked;
#endif
    // Mesa's software anisotropic filter takes a probe count from the UV derivatives that degenerate
    // on thin boards (one UV axis nearly flat): single draws then took seconds, whole frames a minute
    // at some window sizes. Trilinear filtering is what it falls back to.
    if (RenderQuality::Software(_rendererName)) _maxAnisotropy = 1;
    // Has to follow the anisotropy decision above, since the textures made here are given that
    // limit.
    MakeStandIns();
    if (!options.quiet) Log::Info(std::string("OpenGL renderer: ") + version + ", " + _rendererName);
    return true;
}

void GLRenderBackend::MakeStandIns() {
    // 4 * 4 * 4 = 64 bytes are enough for the largest of the four textures below; the smaller one
    // reads only the beginning.
    const std::vector<unsigned char> white(4 * 4 * 4, 255);
    // White pictures made the way material pictures are: mipmapped, repeated, filtered, a power of two.
    GLTexture::Sampling colour, data;
    data.linear = true;
    _noPicture = std::make_unique<GLTexture>(4, 4, false, white.data(), colour, _alive, _maxAnisotropy);
    _noOcclusionMap = std::make_unique<GLTexture>(4, 4, false, white.data(), data, _alive, _maxAnisotropy);
    // Like the occlusion buffer (one channel, a size that is no power of two) and the contact map.
    _noOcclusion = std::make_unique<GLTexture>(3, 3, 1, white.data(), _alive);
    _noContact = std::make_unique<GLTexture>(4, 4, 4, white.data(), _alive);
}

// Returns the buffer in `fb` when kind, size and samples still match, and otherwise replaces it,
// losing its contents. `depth` is not part of the match, so one pointer must be used with the same
// value throughout. On failure `fb` is left null.
GLFramebuffer* GLRenderBackend::Ensure(std::unique_ptr<GLFramebuffer>& fb, int kind, int width, int height, int samples,
                                       bool depth) {
    auto k = static_cast<GLFramebuffer::Kind>(kind);
    if (fb && fb->Matches(k, width, height, samples)) return fb.get();
    // The new object is allocated before the old one is freed, so its address differs from the
    // old. Callers rely on this: they compare the pointer before and after to learn whether a
    // cached map was lost.
    fb = std::make_unique<GLFramebuffer>(_alive);
    std::string error;
    if (!fb->Create(k, width, height, samples, depth, error)) {
        if (!options.quiet) Log::Error("OpenGL: " + error);
        fb.reset();
        return nullptr;
    }
    return fb.get();
}

// The framebuffer is owned by the target itself and is reused while it belongs to this backend and
// has the target's size. A replacement is put in place only once it has been created, so a failure
// leaves the old one there.
GLFramebuffer* GLRenderBackend::TargetFramebuffer(const RenderTarget& target) {
    auto* fb = dynamic_cast<GLFramebuffer*>(target.gpu.resource.get());
    if (fb && fb->belongsTo(_alive) &&
        fb->Matches(GLFramebuffer::Kind::ColorTexture, target.width(), target.height(), 1))
        return fb;
    auto made = std::make_unique<GLFramebuffer>(_alive);
    std::string error;
    if (!made->Create(GLFramebuffer::Kind::ColorTexture, target.width(), target.height(), 1, false, error)) {
        if (!options.quiet) Log::Error("OpenGL: render target: " + error);
        return nullptr;
    }
    target.gpu.resource = std::move(made);
    // Version 0 marks a buffer with no finished frame in it. EndFrame sets 1, and ReadPixels
    // refuses a target until then.
    target.gpu.version = 0;
    return static_cast<GLFramebuffer*>(target.gpu.resource.get());
}

// Uploads a mesh on first use and again when its version has moved on or its GL copy belongs to
// another backend. The mesh owns the result, so the pointer is good only until the next upload.
const GLMesh* GLRenderBackend::MeshFor(const Mesh& mesh) {
    auto* gl = dynamic_cast<GLMesh*>(mesh.gpu.resource.get());
    if (gl && gl->belongsTo(_alive) && mesh.gpu.version == mesh.version()) return gl;
    mesh.gpu.resource = std::make_unique<GLMesh>(mesh, _alive);
    mesh.gpu.version = mesh.version();
    return static_cast<GLMesh*>(mesh.gpu.resource.get());
}

unsigned GLRenderBackend::TextureFor(Texture2D* texture, unsigned fallback) {
    if (!texture) return fallback;
    texture->pixels();  // loads on first use, which bumps the version
    auto* gl = dynamic_cast<GLTexture*>(texture->gpu.resource.get());
    // Checked after pixels() above, because loading changes the version. Tested earlier, a texture
    // on its first use would be recorded under an outdated version and uploaded again.
    if (gl && gl->belongsTo(_alive) && texture->gpu.version == texture->version()) return gl->id();
    texture->gpu.resource = std::make_unique<GLTexture>(*texture, _alive, _maxAnisotropy);
    texture->gpu.version = texture->version();
    return static_cast<GLTexture*>(texture->gpu.resource.get())->id();
}

// Decides how the frame will be drawn: its samples, its resolution, whether it passes through the
// post-process and whether it is cut into bands. A pending progressive frame is dropped first,
// since its recorded draws rely on the sizes and the scene buffer that are about to change.
void GLRenderBackend::BeginFrame(RenderTarget* target, int width, int height) {
    AbandonFrame();
    // The last screen frame lives on in the scene buffer, which a frame for a target draws over:
    // it is copied out first. A new screen frame replaces it anyway, unless it is progressive:
    // the last one stays readable until it is done.
    const bool progressive = !target && options.progressive;
    // Must run before _width and _height are overwritten below: the copy is made at the size of
    // the last frame.
    if (_screenInScene && (target || progressive)) KeepScreenCopy();
    if (!target && !progressive) _screenValid = _screenInScene = false;
    _target = target;
    _width = std::max(1, width);
    _height = std::max(1, height);
    // A target gets the smaller of its own sample count and the option, and the window gets the
    // option. The result stays between 1 and what the driver allows.
    int samples = std::clamp(target ? std::min(target->antiAliasing(), options.samples) : options.samples, 1,
                             std::max(1, _maxSamples));
    // Lower resolution and edge smoothing serve the window; render targets get the plain path.
    float scale = target ? 1.0f : std::clamp(options.renderScale, 0.25f, 1.0f);
    // An output of 1920 by 1080 at scale 0.5 gives a scene of 960 by 540. Rounding a tiny output
    // could reach zero, so one pixel is the minimum.
    _sceneWidth = std::max(1, static_cast<int>(std::lround(_width * scale)));
    _sceneHeight = std::max(1, static_cast<int>(std::lround(_height * scale)));
    _postProcess = !target && (_sceneWidth != _width || _sceneHeight != _height || options.smoothEdges);
    _resolved = nullptr;
    _bandDraws.clear();
    _bandRows = 0;
#ifndef __EMSCRIPTEN__
    // WebGL resolves a multisampled buffer only to the same rectangle, which bands cannot do.
    if (samples > 1 && !_postProcess && options.bandBytes > 0) {
        // For 3840 by 2160 at 8 samples a row takes 3840 * 8 * 8 = 245760 bytes. A limit of
        // 67108864 bytes then holds 273 rows, fewer than the frame's 2160, so bands are needed.
        // The product is formed in 64 bits before the limit is divided by it.
        int64_t rowBytes = static_cast<int64_t>(_width) * samples * 8;  // RGBA8 and 24-bit depth per sample
        int rows = static_cast<int>(std::max<int64_t>(16, options.bandBytes / rowBytes));
        if (progressive) rows = std::min(rows, std::max(16, options.progressiveRows));
        if (rows < _height) {
            // Both divisions round up. With 273 rows allowed, 2160 rows need 8 bands, which are
            // then evened out to 270 rows. The bands always cover the height, and the last may be
            // shorter. _bandRows stays 0 when the frame is drawn whole.
            int bands = (_height + rows - 1) / rows;
            _bandRows = (_height + bands - 1) / bands;  // bands of even height
        }
    }
#endif
    if (progressive && !_bandRows) _screenValid = _screenInScene = false;  // drawn at once after all
    // Without multisampling the colour is a texture, which the post-process reads without a copy.
    auto kind = samples > 1 ? GLFramebuffer::Kind::ColorDepth : GLFramebuffer::Kind::ColorTexture;
    // If the buffer cannot be made, _inFrame stays false and the draw calls and EndFrame return at
    // once until the next BeginFrame.
    _inFrame =
        Ensure(_scene, static_cast<int>(kind), _sceneWidth, _bandRows ? _bandRows : _sceneHeight, samples) != nullptr;
    if (!_inFrame) return;
    ClearScene();
}

// Clears colour and depth of the whole scene buffer. The scissor box and write masks limit
// glClear, so they are opened first. The height comes from the buffer because in a banded frame it
// is one band high, not _sceneHeight.
void GLRenderBackend::ClearScene() {
    glBindFramebuffer(GL_FRAMEBUFFER, _scene->fbo());
    glViewport(0, 0, _sceneWidth, _scene->height());
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Fits an orthographic view along the light around the scene's bounds and draws the casters'
// depths into _shadow. The matrix and the texel size are set before the digest test, so the caller
// gets them also when the map is reused. False means no map: the buffer failed or the light has no
// direction.
bool GLRenderBackend::RenderShadowMap(const DrawList& list, const Vector3& lightDirection, Matrix4x4& shadowMatrix,
                                      float& texelWorld) {
    int size = std::clamp(options.shadowMapSize, 256, 8192);
    const GLFramebuffer* before = _shadow.get();
    if (!Ensure(_shadow, static_cast<int>(GLFramebuffer::Kind::DepthTexture), size, size, 1)) return false;
    // A new map is empty. The digest must not match it to what the old one held, and CastersDigest
    // never returns 0.
    if (_shadow.get() != before) _shadowDigest = 0;
    Vector3 dir = lightDirection.normalized();
    if (dir.sqrMagnitude() == 0) return false;
    // LookRotation needs an up vector that is not parallel to the view. A light pointing almost
    // straight down or up takes the forward axis instead.
    Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
    const Bounds& b = list.sceneBounds;
    float radius = std::max(0.01f, b.extents.magnitude());
    // The light is placed two radii back from the centre. The box reaches at most one radius
    // either way, so it lies between one and three radii ahead, all of it in front.
    Matrix4x4 lightToWorld =
        Matrix4x4::TRS(b.center - dir * (radius * 2), Quaternion::LookRotation(dir, up), Vector3::one());
    // LookRotation faces along +z while a GL view looks along -z, hence the flip.
    Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * lightToWorld.inverse();
    Vector3 mn{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}, mx = mn * -1.0f;
    // The low three bits of i choose the sign per axis, which visits the eight corners. Their
    // extremes in light space give a tighter fit than the radius would.
    for (int i = 0; i < 8; ++i) {
        Vector3 corner = b.center + Vector3((i & 1) ? b.extents.x : -b.extents.x, (i & 2) ? b.extents.y : -b.extents.y,
                                            (i & 4) ? b.extents.z : -b.extents.z);
        Vector3 p = view.MultiplyPoint3x4(corner);
        mn = Vector3::Min(mn, p);
        mx = Vector3::Max(mx, p);
    }
    // With a radius of 10 the margin is 0.21. View z is negative ahead of the light, so the
    // nearest corner has the largest z: if z runs from -30 to -10, near becomes 9.79 and far
    // 30.21.
    float margin = radius * 0.02f + 0.01f;
    Matrix4x4 proj =
        Matrix4x4::Ortho(mn.x - margin, mx.x + margin, mn.y - margin, mx.y + margin, -mx.z - margin, -mn.z + margin);
    Matrix4x4 lightViewProj = proj * view;
    // World length of one texel along the wider side: a fit 20 units wide over 2048 texels gives
    // about 0.0098. DrawViewNow scales its normal bias by it.
    texelWorld = std::max(mx.x - mn.x, mx.y - mn.y) / size;
    shadowMatrix = ShadowBias() * lightViewProj;
    // Orbiting or zooming leaves the map as it is: drawn again only when a caster or the light moved.
    uint64_t digest = CastersDigest(list, lightViewProj);
    if (digest == _shadowDigest) return true;
    _shadowDigest = digest;

    // A drag redraws the shadow of what it moves over a copy of a kept map of the rest.
    Digest64 frame;
    // The matrix and the size are what a kept map depends on besides its casters, so they are
    // handed to the motion plan as one value, next to a key per caster.
    frame.Add(lightViewProj);
    frame.Add(size);
    CasterMotion::Plan plan = _shadowMotion.Next(frame.value(), CasterKeys(list));
    // Without memory for a second map everything is drawn directly. The plan is forgotten too, so
    // that a later frame does not count on a kept map that was not made.
    if (plan == CasterMotion::Plan::KeepAndMoving &&
        !Ensure(_shadowKept, static_cast<int>(GLFramebuffer::Kind::DepthTexture), size, size, 1)) {
        _shadowMotion.Forget();
        plan = CasterMotion::Plan::All;
    }
    auto pass = [&](GLFramebuffer& map, CasterSet set) {
        BeginDepthPass(map.fbo(), size, size);
        // The moving casters are drawn over a copy of the still ones, which a clear would wipe
        // out.
        if (set != CasterSet::Moving) glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);  // thin boards and open meshes shadow from both sides
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths a little away from the light, more on steep slopes, so that
        // surfaces do not shadow themselves. It is switched off again after the draw because it
        // would shift the following passes as well.
        glPolygonOffset(1.5f, 3.0f);
        DrawCasterDepths(list, lightViewProj, _shadowMotion, set, Mathf::Infinity);
        glDisable(GL_POLYGON_OFFSET_FILL);
    };
    DrawKeptPass(plan, *_shadow, _shadowKept.get(), GL_DEPTH_BUFFER_BIT, pass);
    return true;
}

// One key per caster from its geometry and its place, in list order. DrawCasterDepths asks the
// motion plan by the same index, so both must walk the same unchanged list.
std::vector<uint64_t> GLRenderBackend::CasterKeys(const DrawList& list) {
    std::vector<uint64_t> keys;
    keys.reserve(list.shadowCasters.size());
    for (const auto& item : list.shadowCasters) {
        Digest64 d;
        d.Add(MeshFor(*item.mesh)->serial());
        d.Add(item.localToWorld);
        keys.push_back(d.value());
    }
    return keys;
}

// Draws the casters of one set with the depth program. `maxBottom` leaves out those whose
// underside lies above it; the shadow map passes infinity to keep all. Target, clearing and
// culling are the calling pass's business.
void GLRenderBackend::DrawCasterDepths(const DrawList& list, const Matrix4x4& viewProj, const CasterMotion& motion,
                                       CasterSet set, float maxBottom) {
    _depth->Use();
    _depth->Set("uViewProj", viewProj);
    for (size_t i = 0; i < list.shadowCasters.size(); ++i) {
        const auto& item = list.shadowCasters[i];
        // For the Still set a caster is skipped when it moves, for the Moving set when it does
        // not. Together the two sets draw all casters exactly once.
        if (set != CasterSet::All && motion.moving(i) != (set == CasterSet::Moving)) continue;
        if (item.bounds.min().y > maxBottom) continue;
        SetModel(*_depth, item.localToWorld, nullptr);
        MeshFor(*item.mesh)->Draw();
    }
}

// Runs `pass` as planned: once over everything, or for the moving casters on top of a copy of
// `kept`. The plan KeepAndMoving first redraws `kept` with the still ones, and the remaining plan
// reuses it as it is. `kept` may be null only when the plan is All.
void GLRenderBackend::DrawKeptPass(CasterMotion::Plan plan, GLFramebuffer& map, GLFramebuffer* kept, unsigned bits,
                                   const std::function<void(GLFramebuffer&, CasterSet)>& pass) {
    if (plan == CasterMotion::Plan::All) {
        pass(map, CasterSet::All);
        return;
    }
    if (plan == CasterMotion::Plan::KeepAndMoving) pass(*kept, CasterSet::Still);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, kept->fbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, map.fbo());
    // Both buffers have the same kind and size, as a depth blit requires matching formats. GL
    // accepts only nearest filtering when depth is copied.
    glBlitFramebuffer(0, 0, map.width(), map.height(), 0, 0, map.width(), map.height(), bits, GL_NEAREST);
    pass(map, CasterSet::Moving);
}

// Makes a map of the darkening where objects stand close to the ground: the heights of their
// undersides are drawn from below, then filtered along x and along z. It returns false when there
// is nothing to draw or a buffer fails, and the view is then shaded without it.
bool GLRenderBackend::RenderGroundContact(const DrawList& list) {
    constexpr int kHeightSize = 512, kContactSize = 256;
    if (list.shadowCasters.empty()) return false;
    Vector3 mn = list.shadowCasters[0].bounds.min(), mx = list.shadowCasters[0].bounds.max();
    for (const auto& item : list.shadowCasters) {
        mn = Vector3::Min(mn, item.bounds.min());
        mx = Vector3::Max(mx, item.bounds.max());
    }
    float reach = std::max(0.02f, options.contactReach);
    // Only a slab of twice the reach above the lowest point is mapped: with the bottom at 0 and a
    // reach of 0.1 it ends at 0.2.
    mx.y = std::min(mx.y, mn.y + reach * 2);  // only what is low enough to matter
    Vector3 size = mx - mn;
    // The extents are divisors in the matrix below, so a plan or slab with next to no thickness is
    // turned away.
    if (size.x < 1e-3f || size.z < 1e-3f || size.y < 1e-3f) return false;
    const GLFramebuffer* before = _groundContact.get();
    if (!Ensure(_groundHeight, static_cast<int>(GLFramebuffer::Kind::NormalDepth), kHeightSize, kHeightSize, 1))
        return false;
    if (!Ensure(_groundContact, static_cast<int>(GLFramebuffer::Kind::ColorTexture), kContactSize, kContactSize, 1,
                false) ||
        !Ensure(_groundBlur, static_cast<int>(GLFramebuffer::Kind::ColorTexture), kContactSize, kContactSize, 1, false))
        return false;
    if (_groundContact.get() != before) _contactDigest = 0;
    // DrawViewNow places the map in the world with these, so they are set even when the digest
    // shows that the map can be reused.
    _groundMin = mn;
    _groundMax = mx;

    // Looking up from below: x and z span the plan, depth grows with height, so the
    // depth test keeps the lowest surface.
    Matrix4x4 proj;
    for (float& v : proj.m)
        v = 0;
    // Maps x from mn.x to mx.x onto -1 to 1. For x from 2 to 6 the scale is 2 / 4 = 0.5 and the
    // offset -8 / 4 = -2, so 2 lands on -1 and 6 on 1. World z and y are treated alike for the
    // other two axes.
    proj.at(0, 0) = 2 / size.x;
    proj.at(0, 3) = -(mx.x + mn.x) / size.x;
    proj.at(1, 2) = 2 / size.z;
    proj.at(1, 3) = -(mx.z + mn.z) / size.z;
    proj.at(2, 1) = 2 / size.y;
    proj.at(2, 3) = -(mx.y + mn.y) / size.y;
    proj.at(3, 3) = 1;
    // The filter radius shows neither in the matrix nor in the casters, so it is mixed in here; a
    // change of it must redraw the map.
    Digest64 settings;
    settings.Add(options.contactRadius);
    uint64_t digest = CastersDigest(list, proj) ^ settings.value();
    if (digest == _contactDigest) return true;
    _contactDigest = digest;
    Digest64 frame;
    frame.Add(proj);
    CasterMotion::Plan plan = _contactMotion.Next(frame.value(), CasterKeys(list));
    if (plan == CasterMotion::Plan::KeepAndMoving &&
        !Ensure(_groundHeightKept, static_cast<int>(GLFramebuffer::Kind::NormalDepth), kHeightSize, kHeightSize, 1)) {
        _contactMotion.Forget();
        plan = CasterMotion::Plan::All;
    }
    auto pass = [&](GLFramebuffer& map, CasterSet set) {
        BeginDepthPass(map.fbo(), kHeightSize, kHeightSize);
        glClearColor(0, 0, 0, 1);
        if (set != CasterSet::Moving) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        // Casters that begin above the slab would be clipped away anyway and are skipped.
        DrawCasterDepths(list, proj, _contactMotion, set, mx.y);
    };
    DrawKeptPass(plan, *_groundHeight, _groundHeightKept.get(), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, pass);

    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(_emptyVao);
    glViewport(0, 0, kContactSize, kContactSize);
    _contact->Use();
    _contact->Set("uDepth", 0);
    _contact->Set("uSource", 1);
    _contact->Set("uHeightRange", size.y);
    _contact->Set("uReach", reach);
    float radius = std::max(0.01f, options.contactRadius) / 7;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _groundHeight->depthTexture());
    // The first pass filters the heights along x into _groundBlur, the second filters that along z
    // into _groundContact. The step is a world length divided by the plan's extent, so the spread
    // is the same in the world on a long and on a narrow plan.
    for (int pass = 0; pass < 2; ++pass) {
        GLFramebuffer* to = pass == 0 ? _groundBlur.get() : _groundContact.get();
        glBindFramebuffer(GL_FRAMEBUFFER, to->fbo());
        glActiveTexture(GL_TEXTURE1);
        // The first pass writes _groundBlur, and reading a texture while drawing into it is
        // undefined. The white texture keeps the unit filled meanwhile.
        glBindTexture(GL_TEXTURE_2D, pass == 0 ? _white->id() : _groundBlur->texture());
        _contact->Set("uFirstPass", pass == 0 ? 1.0f : 0.0f);
        _contact->Set("uStepUV", pass == 0 ? radius / size.x : 0.0f, pass == 0 ? 0.0f : radius / size.z);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glEnable(GL_DEPTH_TEST);
    return true;
}

// Draws normals and depth of the opaque surfaces, computes occlusion from them into _aoA and blurs
// it there and back through _aoB. The result is in _aoA. Size and digest belong to one view, so
// several views in a frame replace each other's map.
bool GLRenderBackend::RenderAmbientOcclusion(const RenderView& view, const DrawList& list, int width, int height) {
    if (!Ensure(_normalDepth, static_cast<int>(GLFramebuffer::Kind::NormalDepth), width, height, 1)) return false;
    const GLFramebuffer* before = _aoA.get();
    // Occlusion is one value a pixel, and its passes need no depth buffer of their own.
    if (!Ensure(_aoA, static_cast<int>(GLFramebuffer::Kind::MaskTexture), width, height, 1, false)) return false;
    if (!Ensure(_aoB, static_cast<int>(GLFramebuffer::Kind::MaskTexture), width, height, 1, false)) return false;
    // Every band of a banded frame, and a still view drawn again, finds the map made already.
    Digest64 d;
    d.Add(view.view);
    d.Add(view.projection);
    d.Add(width);
    d.Add(height);
    d.Add(options.aoRadius);
    d.Add(options.aoStrength);
    // Besides mesh and place, the two material flags count, because they decide whether an item is
    // drawn below and whether its back faces are culled.
    for (const auto& item : list.opaque) {
        d.Add(MeshFor(*item.mesh)->serial());
        d.Add(item.localToWorld);
        d.Add(item.material->isUnlit());
        d.Add(item.material->doubleSided);
    }
    uint64_t digest = d.value() ? d.value() : 1;
    if (_aoA.get() == before && digest == _occlusionDigest) return true;
    _occlusionDigest = digest;

    // View-space normals and depth of the opaque surfaces.
    BeginDepthPass(_normalDepth->fbo(), width, height);
    // In the usual encoding of normals as colours this is (0, 0, 1), facing the viewer, for pixels
    // that no surface covers.
    glClearColor(0.5f, 0.5f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _depth->Use();
    Matrix4x4 viewProj = view.projection * view.view;
    _depth->Set("uViewProj", viewProj);
    for (const auto& item : list.opaque) {
        if (item.material->isUnlit()) continue;
        float det = 1;
        float nm[9];
        NormalMatrix(item.localToWorld, nm, &det);  // only the determinant's sign is needed here
        // Clockwise triangles are front faces here. A mirroring transform has a negative
        // determinant and reverses them on screen, so the test is reversed with it.
        glFrontFace(det < 0 ? GL_CCW : GL_CW);
        if (item.material->doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        // Given the view matrix, the normals come out in view space, the space the occlusion pass
        // works in.
        SetModel(*_depth, item.localToWorld, &view.view);
        MeshFor(*item.mesh)->Draw();
    }
    glFrontFace(GL_CW);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_emptyVao);
    glBindFramebuffer(GL_FRAMEBUFFER, _aoA->fbo());
    _ao->Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _normalDepth->depthTexture());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _normalDepth->texture());
    _ao->Set("uDepth", 0);
    _ao->Set("uNormals", 1);
    _ao->Set("uProj", view.projection);
    _ao->Set("uInvProj", view.projection.inverse());
    _ao->Set("uRadius", options.aoRadius);
    _ao->Set("uStrength", options.aoStrength);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    _blur->Use();
    _blur->Set("uSource", 0);
    _blur->Set("uDepth", 1);
    _blur->Set("uTexel", 1.0f / width, 1.0f / height);
    _blur->Set("uNear", view.nearClip);
    _blur->Set("uFar", view.farClip);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _normalDepth->depthTexture());
    // Blurs along x from _aoA into _aoB, then along y back into _aoA. Two passes make the last
    // write end in the buffer that the lit shader reads, and neither reads what it writes.
    for (int pass = 0; pass < 2; ++pass) {
        GLFramebuffer* from = pass == 0 ? _aoA.get() : _aoB.get();
        GLFramebuffer* to = pass == 0 ? _aoB.get() : _aoA.get();
        glBindFramebuffer(GL_FRAMEBUFFER, to->fbo());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, from->texture());
        _blur->Set("uDirection", pass == 0 ? 1.0f : 0.0f, pass == 0 ? 0.0f : 1.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glEnable(GL_DEPTH_TEST);
    return true;
}

// A fingerprint of the projection and of all casters in order. Going through MeshFor uploads an
// edited mesh first, so the serial belongs to its current geometry.
uint64_t GLRenderBackend::CastersDigest(const DrawList& list, const Matrix4x4& viewProj) {
    Digest64 d;
    d.Add(viewProj);
    d.Add(list.shadowCasters.size());
    for (const auto& item : list.shadowCasters) {
        d.Add(MeshFor(*item.mesh)->serial());
        d.Add(item.localToWorld);
    }
    // Zero stands for "nothing drawn yet".
    return d.value() ? d.value() : 1;
}

// Sets the model matrix and the normal matrix that goes with it: world space when `view` is null,
// view space otherwise.
void GLRenderBackend::SetModel(GLShaderProgram& program, const Matrix4x4& model, const Matrix4x4* view) {
    program.Set("uModel", model);
    float nm[9];
    NormalMatrix(view ? *view * model : model, nm);
    program.SetMatrix3("uNormalMatrix", nm);
}

// Sends a material's values to the current lit program unless it is the one sent last. Only the
// address is compared, so _lastMaterial must be cleared whenever the program changes or the
// material may have been edited; DrawViewNow does so at its start.
void GLRenderBackend::ApplyMaterial(const Material& m) {
    if (&m == _lastMaterial) return;
    _lastMaterial = &m;
    _shading->Set("uColor", Graphics::ToLinear(m.color));
    _shading->Set("uMainTexST", m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                  m.mainTextureOffset.y);
    glActiveTexture(GL_TEXTURE0 + kUnitMain);
    glBindTexture(GL_TEXTURE_2D, TextureFor(m.GetTexture("_MainTex"), _noPicture->id()));
    Texture2D* occlusion = m.GetTexture("_OcclusionMap");
    glActiveTexture(GL_TEXTURE0 + kUnitOcclusion);
    glBindTexture(GL_TEXTURE_2D, TextureFor(occlusion, _noOcclusionMap->id()));
    Vector2 os = m.GetTextureScale("_OcclusionMap"), oo = m.GetTextureOffset("_OcclusionMap");
    _shading->Set("uOcclusionST", os.x, os.y, oo.x, oo.y);
    float strength = m.HasProperty("_OcclusionStrength") ? m.GetFloat("_OcclusionStrength") : 1.0f;
    // Without a map the strength is forced to 0, whatever the material says. With one, a missing
    // strength property counts as 1.
    _shading->Set("uOcclusionStrength", occlusion ? Mathf::Clamp01(strength) : 0.0f);
    _shading->Set("uSmoothness", Mathf::Clamp01(m.smoothness));
    _shading->Set("uMetallic", Mathf::Clamp01(m.metallic));
    Color e = Graphics::ToLinear(m.emission);
    _shading->Set("uEmission", Vector3(e.r, e.g, e.b));
    _shading->Set("uDoubleSided", m.doubleSided ? 1.0f : 0.0f);
    _shading->Set("uUnlit", m.isUnlit() ? 1.0f : 0.0f);
}

// Packs the lights into the shader's groups of four floats, with type, range and cone angle in the
// fourth places. A directional light has no position and stores the direction towards itself
// there. The first light stays first, which is the one DrawViewNow makes the shadow map for.
void GLRenderBackend::PackLights(const SceneLighting& lighting) {
    _frameLights.clear();
    for (const auto& l : lighting.lights) {
        PackedLight p;
        bool directional = l.type == SceneLighting::Type::Directional;
        Vector3 at = directional ? l.direction.normalized() * -1.0f : l.position;
        Vector3 d = l.direction.normalized();
        float type = static_cast<float>(static_cast<int>(l.type));
        // The cone is kept as the cosine of its half angle: a spot of 60 degrees gives cos 30 =
        // 0.866.
        float cosHalf = std::cos(l.spotAngle * 0.5f * Mathf::Deg2Rad);
        const float pos[4] = {at.x, at.y, at.z, type}, col[4] = {l.color.r, l.color.g, l.color.b, l.range},
                    spot[4] = {d.x, d.y, d.z, cosHalf};
        std::memcpy(p.position, pos, sizeof pos);
        std::memcpy(p.color, col, sizeof col);
        std::memcpy(p.spot, spot, sizeof spot);
        p.local = !directional;
        _frameLights.push_back(p);
    }
    // ApplyLights skips an upload when the same indices are chosen again. After a repack those
    // indices may mean other lights, so the next upload is forced.
    _lightsApplied = false;
}

// Chooses the lights for one object: the directional ones first, then local ones by distance until
// the cap is reached. Lights that cannot reach its bounds take no place.
void GLRenderBackend::ApplyLights(const Bounds& bounds) {
    int cap = std::clamp(options.maxLights, 1, kMaxLights);
    _candidates.clear();
    std::vector<int>& chosen = _chosenLights;
    chosen.clear();
    Vector3 mn = bounds.min(), mx = bounds.max();
    for (int i = 0; i < static_cast<int>(_frameLights.size()); ++i) {
        const PackedLight& l = _frameLights[i];
        if (!l.local) {
            // Directional lights keep their order, so the shadowed one stays first.
            if (static_cast<int>(chosen.size()) < cap) chosen.push_back(i);
            continue;
        }
        Vector3 p{l.position[0], l.position[1], l.position[2]};
        // Clamping the light's position to the box gives the nearest point of the box. For a box
        // from 0 to 2 and a light at 5 on one axis that is 2, at distance 3; a light inside has
        // distance 0.
        Vector3 nearest = Vector3::Min(Vector3::Max(p, mn), mx);
        float distance = (nearest - p).magnitude();
        if (distance >= l.color[3]) continue;  // out of range
        if (l.position[3] > 1.5f) {
            // A spot lights nothing behind it.
            Vector3 dir{l.spot[0], l.spot[1], l.spot[2]};
            // The corner of the box farthest along the beam. If even that one is not in front of
            // the spot, nothing of the box is.
            Vector3 far{dir.x >= 0 ? mx.x : mn.x, dir.y >= 0 ? mx.y : mn.y, dir.z >= 0 ? mx.z : mn.z};
            if (Vector3::Dot(far - p, dir) <= 0) continue;
        }
        _candidates.push_back({distance, i});
    }
    // Stable, so lights at equal distance, such as several whose position lies inside the bounds,
    // keep their order in the scene.
    std::stable_sort(_candidates.begin(), _candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& c : _candidates) {
        if (static_cast<int>(chosen.size()) >= cap) break;
        chosen.push_back(c.second);
    }
    if (_lightsApplied && chosen == _appliedLights) return;
    // Zero-filled, because with no light chosen one empty entry is still uploaded: a count of 0 is
    // not passed to SetArray4.
    float pos[kMaxLights * 4] = {}, col[kMaxLights * 4] = {}, spot[kMaxLights * 4] = {};
    for (size_t k = 0; k < chosen.size(); ++k) {
        const PackedLight& l = _frameLights[chosen[k]];
        std::memcpy(pos + k * 4, l.position, sizeof l.position);
        std::memcpy(col + k * 4, l.color, sizeof l.color);
        std::memcpy(spot + k * 4, l.spot, sizeof l.spot);
    }
    int count = static_cast<int>(chosen.size());
    _shading->Set("uLightCount", count);
    _shading->SetArray4("uLightPos", pos, count > 0 ? count : 1);
    _shading->SetArray4("uLightColor", col, count > 0 ? count : 1);
    _shading->SetArray4("uLightSpot", spot, count > 0 ? count : 1);
    // The swap lets the two vectors trade their memory, so a run of many objects needs hardly any
    // allocation. The old list left behind is cleared by the next call.
    _appliedLights.swap(chosen);
    _lightsApplied = true;
}

// Draws items with the current lit program in the order of the list. Blended ones test depth but
// do not write it, so one transparent surface does not hide another drawn after it.
void GLRenderBackend::DrawItems(const std::vector<DrawList::Item>& items, bool blended) {
    if (blended) {
        glEnable(GL_BLEND);
        // Colour is mixed by alpha, while alpha itself adds up by coverage. Using the source alpha
        // as factor there too would square it: half-transparent over an opaque pixel would leave
        // 0.25 + 0.5 = 0.75 instead of 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    for (const auto& item : items) {
        ApplyMaterial(*item.material);
        float nm[9], det = 1;
        NormalMatrix(item.localToWorld, nm, &det);
        // A mirrored object turns its triangles around.
        glFrontFace(det < 0 ? GL_CCW : GL_CW);
        if (item.material->doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        _shading->Set("uModel", item.localToWorld);
        _shading->SetMatrix3("uNormalMatrix", nm);
        _shading->Set("uReceiveShadows", item.receiveShadows ? 1.0f : 0.0f);
        ApplyLights(item.bounds);
        MeshFor(*item.mesh)->Draw();
    }
    glFrontFace(GL_CW);
    // The mask is opened again at once because a later depth clear does nothing while it is
    // closed.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws at once, or records the view when the frame is cut into bands. View, list and lighting are
// copied into the record but `stats` is held by reference, so it must stay alive until the first
// band has been drawn, which in a progressive frame is after EndFrame.
void GLRenderBackend::DrawView(const RenderView& view, const DrawList& list, const SceneLighting& lighting,
                               RenderStats& stats) {
    if (!_inFrame) return;
    if (_resolved) return;  // the overlay is drawn already
    if (_bandRows) {
        // The caller reuses its list for the next view: the band passes draw from copies.
        _bandDraws.push_back([this, view, list, lighting, &stats](bool first) {
            RenderStats unused;
            DrawViewNow(view, list, lighting, first ? stats : unused);
        });
        return;
    }
    DrawViewNow(view, list, lighting, stats);
}

// Draws one view: its maps first, then opaque, transparent and highlighted items into the scene
// buffer. In a banded frame it runs once per band, with _bandY set by DrawBand.
void GLRenderBackend::DrawViewNow(const RenderView& view, const DrawList& list, const SceneLighting& lighting,
                                  RenderStats& stats) {
    // The viewport comes in output pixels and is brought to the scene's resolution here: at half
    // scale a viewport 800 wide covers 400.
    float sx = static_cast<float>(_sceneWidth) / _width, sy = static_cast<float>(_sceneHeight) / _height;
    PixelRect vp =
        Round(Rect(view.viewport.x * sx, view.viewport.y * sy, view.viewport.width * sx, view.viewport.height * sy));
    if (vp.w <= 0 || vp.h <= 0) return;
    // The program may differ from the last view's, and materials may have changed in between.
    _lastMaterial = nullptr;

    // Shadow map and occlusion first: they use framebuffers of their own.
    bool shadowed =
        !lighting.lights.empty() && lighting.lights[0].shadows && list.hasSceneBounds && !list.shadowCasters.empty();
    Matrix4x4 shadowMatrix;
    float texelWorld = 0;
    if (shadowed) shadowed = RenderShadowMap(list, lighting.lights[0].direction, shadowMatrix, texelWorld);
    stats.shadowCasters += shadowed ? static_cast<int>(list.shadowCasters.size()) : 0;
    bool occlusion = options.ambientOcclusion && lighting.ambientOcclusion > 0 && !list.opaque.empty();
    // Half the viewport per axis, a quarter of its pixels. It is taken from the size before the
    // band shift, so all bands of a view share one map.
    int aoW = std::max(1, vp.w / 2), aoH = std::max(1, vp.h / 2);
    if (occlusion) occlusion = RenderAmbientOcclusion(view, list, aoW, aoH);
    bool contact = options.contactShadows && options.ambientOcclusion && lighting.ambientOcclusion > 0 &&
                   RenderGroundContact(list);
    // The first step of a progressive frame ends here. The digests of the finished maps are
    // stored, so a later band can find them unless another view has replaced them.
    if (_mapsOnly) return;

    // A band holds the output's rows from _bandY up: the view is drawn that much lower.
    vp.y -= _bandY;
    glBindFramebuffer(GL_FRAMEBUFFER, _scene->fbo());
    glViewport(vp.x, vp.y, vp.w, vp.h);
    // The viewport does not limit glClear but the scissor box does. Without it, clearing one view
    // would erase its neighbours in the same frame.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.w, vp.h);
    glDepthMask(GL_TRUE);
    if (view.clearColor) {
        glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);

    // Chosen before any uniform is set: ApplyMaterial, ApplyLights and DrawItems write to
    // whichever program _shading points at.
    _shading = options.fastShading ? _litFast.get() : _lit.get();
    _shading->Use();
    Matrix4x4 viewProj = view.projection * view.view;
    _shading->Set("uViewProj", viewProj);
    _shading->Set("uCameraPos", view.position);
    _shading->Set("uAmbientSky", Vector3(lighting.ambientSky.r, lighting.ambientSky.g, lighting.ambientSky.b));
    _shading->Set("uAmbientEquator",
                  Vector3(lighting.ambientEquator.r, lighting.ambientEquator.g, lighting.ambientEquator.b));
    _shading->Set("uAmbientGround",
                  Vector3(lighting.ambientGround.r, lighting.ambientGround.g, lighting.ambientGround.b));
    _shading->Set("uReflection", lighting.reflectionIntensity);
    _shading->Set("uExposure", lighting.exposure);
    _shading->Set("uPixelOrigin", 0.0f, static_cast<float>(_bandY));  // the same noise in every band

    PackLights(lighting);

    _shading->Set("uShadowOn", shadowed ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0 + kUnitShadow);
    glBindTexture(GL_TEXTURE_2D, _shadow->texture());
    if (shadowed) {
        const auto& l = lighting.lights[0];
        _shading->Set("uShadowMatrix", shadowMatrix);
        _shading->Set("uShadowStrength", l.shadowStrength);
        // Turns a softness in texels into texture coordinates: 2 texels on a map 2048 wide are
        // about 0.00098.
        _shading->Set("uShadowRadius", std::max(0.5f, l.shadowSoftness) / _shadow->width());
        _shading->Set("uNormalBias", texelWorld * 1.5f);
    }
    _shading->Set("uAOOn", occlusion ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0 + kUnitAO);
    glBindTexture(GL_TEXTURE_2D, occlusion ? _aoA->texture() : _noOcclusion->id());
    // Origin and inverse size of the viewport, for turning a pixel's position into 0 to 1 across
    // the occlusion map. The origin includes the band shift and turns negative in upper bands,
    // which keeps the map in line with the view.
    _shading->Set("uAOViewport", static_cast<float>(vp.x), static_cast<float>(vp.y), 1.0f / vp.w, 1.0f / vp.h);
    _shading->Set("uContactOn", contact ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0 + kUnitContact);
    glBindTexture(GL_TEXTURE_2D, contact ? _groundContact->texture() : _noContact->id());
    if (contact) {
        Vector3 size = _groundMax - _groundMin;
        _shading->Set("uContactRect", _groundMin.x, _groundMin.z, 1.0f / size.x, 1.0f / size.z);
        _shading->Set("uContactGround", _groundMin.y);
        _shading->Set("uContactStrength", Mathf::Clamp01(options.contactStrength * lighting.ambientOcclusion));
    }

    // Opaque items come first so that the transparent ones blend over finished colours and are
    // hidden by the depth already written.
    DrawItems(list.opaque, false);
    DrawItems(list.transparent, true);
    std::vector<const DrawList::Item*> tinted;
    for (const auto* items : {&list.opaque, &list.transparent})
        for (const auto& item : *items)
            if (item.highlight.a > 0) tinted.push_back(&item);
    if (!tinted.empty()) {
        _highlight->Draw(tinted, viewProj, view.position, [this](const Mesh& mesh) { MeshFor(mesh)->Draw(); });
        // The highlight pass is not drawn with the lit program, so what the last material bound no
        // longer counts as current.
        _lastMaterial = nullptr;
    }
    stats.drawCalls += static_cast<int>(list.size());
    glDisable(GL_SCISSOR_TEST);

    // One error is enough: after the first report the flag also saves the query for the rest of
    // the backend's life.
    if (_reportedError) return;
#ifdef __EMSCRIPTEN__
    // In a page each query waits for the GPU process: only the first view is
    // checked, and the browser logs later WebGL errors itself.
    _reportedError = true;
#endif
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        _reportedError = true;
        if (!options.quiet) Log::Error("OpenGL error " + std::to_string(err) + " while drawing a view");
    }
}

// Follows the same split as DrawView, with the widget list copied into the record. Recorded in
// call order, the overlay lands on top of the views drawn before it in each band.
void GLRenderBackend::DrawOverlay(const UIDrawList& list, RenderStats& stats) {
    if (!_inFrame) return;
    if (_bandRows) {
        _bandDraws.push_back([this, list, &stats](bool first) {
            RenderStats unused;
            DrawOverlayNow(list, first ? stats : unused);
        });
        return;
    }
    DrawOverlayNow(list, stats);
}

void GLRenderBackend::DrawOverlayNow(const UIDrawList& list, RenderStats& stats) {
    if (_mapsOnly) return;
    // Widgets stay sharp at a lower scene resolution: drawn at full size after the resolve.
    if (_postProcess) {
        // The resolve ends the 3D part of the frame: from here DrawView returns without drawing.
        // All views must therefore come before the first overlay.
        GLFramebuffer* out = Resolve();
        if (!out) return;
        glBindFramebuffer(GL_FRAMEBUFFER, out->fbo());
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, _scene->fbo());
    }
    _overlay->Draw(
        list, _width, _height, _white->id(), [this](Texture2D* t) { return TextureFor(t, _white->id()); }, stats,
        _bandY);
}

// Replays the recorded draws for all bands from the bottom up. The list is moved out first, so the
// member is empty for the next frame.
void GLRenderBackend::DrawBands(GLFramebuffer& out) {
    std::vector<std::function<void(bool)>> draws;
    draws.swap(_bandDraws);
    for (int y0 = 0; y0 < _height; y0 += _bandRows)
        DrawBand(out, y0, draws);
}

// Draws the rows from `y0` up into the scene buffer, which is one band high, and resolves them to
// their place in `out`. The draws find the band through _bandY, which must be back at 0 afterwards
// for frames that are drawn whole.
void GLRenderBackend::DrawBand(GLFramebuffer& out, int y0, std::vector<std::function<void(bool first)>>& draws) {
    // 1001 rows in bands of 251 leave 248 for the last band.
    int rows = std::min(_bandRows, _height - y0);
    _bandY = y0;
    ClearScene();
    for (auto& draw : draws)
        draw(y0 == 0);
    // Blits obey the scissor box as well, and a draw may have left one set.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _scene->fbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out.fbo());
    glBlitFramebuffer(0, 0, _width, rows, 0, y0, _width, y0 + rows, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    _bandY = 0;
}

// Does one step of a progressive frame and returns true only on the call that finishes and shows
// it. _progressStep is -1 with nothing pending, 0 before the maps are made, and n when band n - 1
// is next. The unfinished picture grows in _progressOut, so the last finished one stays readable.
bool GLRenderBackend::ContinueFrame() {
    if (_progressStep < 0) return false;
    GLFramebuffer* out =
        Ensure(_progressOut, static_cast<int>(GLFramebuffer::Kind::ColorTexture), _width, _height, 1, false);
    if (!out) {
        AbandonFrame();
        return false;
    }
    if (_progressStep == 0) {
        // The maps take a turn of their own: the occlusion map alone is a band's work or more.
        _mapsOnly = true;
        for (auto& draw : _bandDraws)
            draw(false);  // the first band counts the frame's figures
        _mapsOnly = false;
        _progressStep = 1;
        return false;
    }
    // Step 1 draws from row 0; with 270 rows a band, step 3 starts at row 540.
    int y0 = (_progressStep - 1) * _bandRows;
    // The member list itself is passed, unlike in DrawBands, as the following calls need it again.
    DrawBand(*out, y0, _bandDraws);
    ++_progressStep;
    if (y0 + _bandRows < _height) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    _bandDraws.clear();
    _progressStep = -1;
    // The finished frame becomes the screen's copy, and the old copy the next frame's buffer.
    std::swap(_screenCopy, _progressOut);
    _screenValid = true;
    _screenInScene = false;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
#ifndef __EMSCRIPTEN__
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
#endif
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _screenCopy->fbo());
        glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Drops the recorded draws of an unfinished progressive frame. The last finished screen picture is
// in another buffer and stays valid.
void GLRenderBackend::AbandonFrame() {
    if (_progressStep < 0) return;
    _progressStep = -1;
    _bandDraws.clear();
}

// Brings the frame into a single-sample buffer of the output's size: the target's own or
// _screenCopy. It runs once per frame, and later calls get the same buffer, so an overlay drawn
// into it is not overwritten.
GLFramebuffer* GLRenderBackend::Resolve() {
    if (_resolved) return _resolved;
    GLFramebuffer* out =
        _target ? TargetFramebuffer(*_target)
                : Ensure(_screenCopy, static_cast<int>(GLFramebuffer::Kind::ColorTexture), _width, _height, 1, false);
    if (!out) return nullptr;
    glDisable(GL_SCISSOR_TEST);
    if (_bandRows) {
        DrawBands(*out);
        _resolved = out;
        return out;
    }
    // Apply may fail, and then the frame still gets out through the plain blit below, without
    // smoothed edges.
    bool drawn = _postProcess && _post->Apply(*_scene, _sceneWidth, _sceneHeight, out->fbo(), out->width(),
                                              out->height(), options.smoothEdges, _emptyVao);
    if (!drawn) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _scene->fbo());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out->fbo());
        glBlitFramebuffer(0, 0, _sceneWidth, _sceneHeight, 0, 0, out->width(), out->height(), GL_COLOR_BUFFER_BIT,
                          _sceneWidth == out->width() ? GL_NEAREST : GL_LINEAR);
    }
    _resolved = out;
    return out;
}

// Finishes the frame: resolves it if needed, shows it when it is for the window, and notes where
// ReadPixels finds it. A progressive frame in bands is only marked as waiting, and nothing is
// drawn yet.
void GLRenderBackend::EndFrame() {
    if (!_inFrame) return;
    _inFrame = false;
    if (!_target && options.progressive && _bandRows) {
        _progressStep = 0;  // the recorded draws wait for ContinueFrame
        return;
    }
    // A full-size frame without a post-process stays in the scene buffer, readable until the
    // next frame: a copy of its size would only add to the peak memory.
#ifdef __EMSCRIPTEN__
    // WebGL resolves a multisampled buffer only into one of the very same format.
    const bool inScene = false;
#else
    const bool inScene = !_target && !_postProcess && !_noDirectResolve && !_bandRows;
#endif
    GLFramebuffer* out = inScene ? _scene.get() : Resolve();
    // Cleared at the end, so that the pointer does not outlive a buffer that is replaced between
    // frames.
    _resolved = nullptr;
    if (!out) return;
    if (!_target) {
        _screenValid = true;
        _screenInScene = inScene;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
#ifdef __EMSCRIPTEN__
        // The page's canvas always has a drawing buffer; asking would wait for the GPU process every frame.
        const bool screen = true;
#else
        // A context without a surface (headless) has no window to show it in.
        const bool screen = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
#endif
        if (screen) {
            // Older errors are drained so that the check after the blit speaks of this blit alone.
            // The loop is bounded because a lost context may go on reporting errors.
            if (inScene)
                for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
                }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, out->fbo());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            if (inScene && glGetError() != GL_NO_ERROR) {
                // This window's buffer takes no resolve from the scene's format: through a copy from now on.
                _noDirectResolve = true;
                KeepScreenCopy();
                if (_screenCopy) {
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, _screenCopy->fbo());
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                }
            }
        }
        // While the picture stays in the scene buffer a second copy is of no use. If the direct
        // blit failed, KeepScreenCopy has cleared the flag and the copy is kept.
        if (_screenInScene) _screenCopy.reset();
    } else {
        _target->gpu.version = 1;  // rendered at least once
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _target = nullptr;
}

// Moves the last screen frame from the scene buffer into _screenCopy. _scene, _width and _height
// must still be those of that frame. Without memory for the copy, the frame counts as no longer
// readable.
void GLRenderBackend::KeepScreenCopy() {
    _screenInScene = false;
    GLFramebuffer* copy =
        Ensure(_screenCopy, static_cast<int>(GLFramebuffer::Kind::ColorTexture), _width, _height, 1, false);
    if (!copy) {
        _screenValid = false;
        return;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _scene->fbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy->fbo());
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Copies a rectangle of the last finished frame into `rgba`, four bytes a pixel, bottom row first
// as GL counts. It returns false when no finished frame exists, when the rectangle is empty or
// leaves the buffer, or on a GL error; in that last case `rgba` has been resized but its contents
// mean nothing.
bool GLRenderBackend::ReadPixels(const RenderTarget* target, int x, int y, int width, int height,
                                 std::vector<uint8_t>& rgba) {
    GLFramebuffer* fb = nullptr;
    if (target) {
        fb = dynamic_cast<GLFramebuffer*>(target->gpu.resource.get());
        if (!fb || !fb->belongsTo(_alive) || target->gpu.version != 1) return false;
    } else {
        if (!_screenValid) return false;
        // EndFrame and ContinueFrame record which of the two buffers has the picture.
        fb = _screenInScene ? _scene.get() : _screenCopy.get();
        if (!fb) return false;
    }
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > fb->width() || y + height > fb->height())
        return false;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    // Errors left by earlier drawing (no longer asked for every frame) are not this read's.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (fb->samples() == 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fb->fbo());
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        // A multisampled frame is resolved a band of rows at a time, into a buffer of one band.
        constexpr int kBand = 64;
        GLFramebuffer* band =
            Ensure(_readBand, static_cast<int>(GLFramebuffer::Kind::ColorTexture), fb->width(), kBand, 1, false);
        if (!band) return false;
        glDisable(GL_SCISSOR_TEST);
        for (int y0 = y; y0 < y + height; y0 += kBand) {
            // Reading 150 rows from row 10 takes bands at 10, 74 and 138 with 64, 64 and 22 rows.
            int rows = std::min(kBand, y + height - y0);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fb->fbo());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, band->fbo());
            // The resolve keeps the full width and moves the rows to the bottom of the band
            // buffer. That is why the read below starts at row 0 but still uses x.
            glBlitFramebuffer(0, y0, fb->width(), y0 + rows, 0, 0, fb->width(), rows, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, band->fbo());
            glReadPixels(x, 0, width, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                         rgba.data() + static_cast<size_t>(y0 - y) * width * 4);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

#else  // built without OpenGL

std::unique_ptr<GLRenderBackend> GLRenderBackend::Create(std::string& error) {
    return Create(Options(), error);
}
// Reports the missing support like a failed Init, so a caller needs only the one path for a null
// backend.
std::unique_ptr<GLRenderBackend> GLRenderBackend::Create(const Options&, std::string& error) {
    error = "this build has no OpenGL";
    return nullptr;
}
GLRenderBackend::GLRenderBackend(const Options& o) : options(o) {
}
GLRenderBackend::~GLRenderBackend() = default;
// Create returns no object in this build, so the bodies from here on exist to satisfy the linker.
void GLRenderBackend::BeginFrame(RenderTarget*, int, int) {
}
void GLRenderBackend::DrawView(const RenderView&, const DrawList&, const SceneLighting&, RenderStats&) {
}
void GLRenderBackend::DrawOverlay(const UIDrawList&, RenderStats&) {
}
void GLRenderBackend::EndFrame() {
}
bool GLRenderBackend::ReadPixels(const RenderTarget*, int, int, int, int, std::vector<uint8_t>&) {
    return false;
}
// False also means "not finished" in the GL build, so a caller must not loop on it until it turns
// true.
bool GLRenderBackend::ContinueFrame() {
    return false;
}
void GLRenderBackend::AbandonFrame() {
}

#endif
