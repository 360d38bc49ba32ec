#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/render/CasterMotion.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderQuality.h"

class GLFramebuffer;
class GLOverlayRenderer;
class GLPostProcess;
class GLHighlightPass;
class GLMesh;
class GLShaderProgram;
class GLTexture;
class Material;
class Mesh;
class Texture2D;

// OpenGL 3.3 core renderer (the GLES 3 / WebGL2 subset): a soft shadow map
// for the first shadowed directional light, screen-space ambient occlusion,
// per-pixel lighting and tone mapping into a multisampled buffer, resolved
// into the target or the screen at the end of the frame. Needs a current
// context (HeadlessContext or a window) for its whole life.
class GLRenderBackend final : public RenderBackend {
public:
    struct Options {
        int samples = 4;  // MSAA; 1 turns it off
        int shadowMapSize = 2048;
        bool ambientOcclusion = true;
        float aoRadius = 0.35f;  // metres
        float aoStrength = 0.9f;
        // Lights per object: every directional light, then the nearest point and spot
        // lights whose range reaches it. At most 16.
        int maxLights = 16;
        // The cheaper lit program of frames drawn while the view moves: a coarser shadow
        // filter, no occlusion or floor contact.
        bool fastShading = false;
        // Soft darkening of the floor under what stands over it closely (cabinets on legs);
        // off with ambientOcclusion too, as in the cheap frames drawn while the view moves.
        bool contactShadows = true;
        float contactReach = 0.4f;   // metres above the floor where an overhang still darkens it
        float contactRadius = 0.3f;  // metres the darkening spreads sideways
        float contactStrength = 0.9f;
        // Frames for the screen only: the scene drawn at this share of the
        // output size and filtered up, and edges smoothed by a post-process
        // pass (cheap anti-aliasing where multisampling costs too much).
        float renderScale = 1.0f;
        bool smoothEdges = false;
        // A multisampled frame whose buffer would take more than this is drawn in bands of rows
        // through one buffer of about this size, each band resolved into the full-size output
        // (at 1920x1080 the 4x buffer alone takes 63 MB). Smaller bands also keep the software
        // rasteriser's per-frame bins small, at no measurable cost in time. 0 draws every frame at once.
        int bandBytes = 6 << 20;
        // A banded frame for the screen is drawn over several calls of ContinueFrame instead of
        // at once, so a slow frame never holds up input: the maps first, then a band a call.
        bool progressive = false;
        int progressiveRows = 48;  // rows of a band of such a frame, at most
        // Nothing to the log: a backend drawing on a thread of its own (ShaderWarmUp).
        bool quiet = false;

        // Takes the settings of one kind of frame of a quality level.
        void Apply(const RenderQuality::Frame& frame);
    };

    // Null with the reason when the context cannot run the shaders.
    static std::unique_ptr<GLRenderBackend> Create(std::string& error);
    static std::unique_ptr<GLRenderBackend> Create(const Options& options, std::string& error);
    ~GLRenderBackend() override;

    const char* name() const override { return "opengl"; }
    // GL_RENDERER of the context ("llvmpipe (LLVM 15.0.6, 256 bits)" on the software rasteriser).
    const std::string& rendererName() const { return _rendererName; }
    void BeginFrame(RenderTarget* target, int width, int height) override;
    void DrawView(const RenderView& view, const DrawList& list, const SceneLighting& lighting,
                  RenderStats& stats) override;
    void DrawOverlay(const UIDrawList& list, RenderStats& stats) override;
    void EndFrame() override;
    bool ReadPixels(const RenderTarget* target, int x, int y, int width, int height,
                    std::vector<uint8_t>& rgba) override;

    // A progressive frame begun and not yet on the screen.
    bool framePending() const { return _progressStep >= 0; }
    // Draws the next part of the pending frame; true when that finished it and it is on the
    // screen (readable, and ready to be swapped in). Any new frame abandons a pending one.
    bool ContinueFrame();
    void AbandonFrame();

    Options options;

private:
    explicit GLRenderBackend(const Options& o);
    bool Init(std::string& error);
    void MakeStandIns();
    GLFramebuffer* Ensure(std::unique_ptr<GLFramebuffer>& fb, int kind, int width, int height, int samples,
                          bool depth = true);
    GLFramebuffer* TargetFramebuffer(const RenderTarget& target);
    const GLMesh* MeshFor(const Mesh& mesh);
    unsigned TextureFor(Texture2D* texture, unsigned fallback);

    bool RenderShadowMap(const DrawList& list, const Vector3& lightDirection, Matrix4x4& shadowMatrix,
                         float& texelWorld);
    // Lowest caster surface over each spot of the floor plan seen from below, turned
    // into how much of the sky an overhang hides from the floor there.
    bool RenderGroundContact(const DrawList& list);
    // What the caster passes draw: the upload of each caster's mesh, where it stands, and the projection.
    uint64_t CastersDigest(const DrawList& list, const Matrix4x4& viewProj);
    // Each caster's mesh upload and where it stands.
    std::vector<uint64_t> CasterKeys(const DrawList& list);
    enum class CasterSet { All, Still, Moving };
    // The depth of the casters in `set` whose bottom is at most `maxBottom` high.
    void DrawCasterDepths(const DrawList& list, const Matrix4x4& viewProj, const CasterMotion& motion, CasterSet set,
                          float maxBottom);
    // A depth pass over the casters as `plan` says: `pass` draws a set into a map (clearing it
    // unless the set is the moving one); `bits` are what the kept map's copy takes.
    void DrawKeptPass(CasterMotion::Plan plan, GLFramebuffer& map, GLFramebuffer* kept, unsigned bits,
                      const std::function<void(GLFramebuffer&, CasterSet)>& pass);
    bool RenderAmbientOcclusion(const RenderView& view, const DrawList& list, int width, int height);
    void DrawViewNow(const RenderView& view, const DrawList& list, const SceneLighting& lighting, RenderStats& stats);
    void DrawOverlayNow(const UIDrawList& list, RenderStats& stats);
    // Binds the scene buffer, all of it, and clears its colour and depth.
    void ClearScene();
    // A banded frame: every band cleared, the frame's views and overlays drawn into it, and
    // the band resolved into its rows of `out`.
    void DrawBands(GLFramebuffer& out);
    // One band from output row `y0` up: cleared, drawn with `draws` and resolved into `out`.
    void DrawBand(GLFramebuffer& out, int y0, std::vector<std::function<void(bool first)>>& draws);
    void DrawItems(const std::vector<DrawList::Item>& items, bool blended);
    void PackLights(const SceneLighting& lighting);
    void ApplyLights(const Bounds& bounds);
    void ApplyMaterial(const Material& material);
    void SetModel(GLShaderProgram& program, const Matrix4x4& model, const Matrix4x4* view);
    // The frame's colour in its output buffer (at full size, anti-aliasing resolved), once per frame.
    GLFramebuffer* Resolve();
    // Copies the last screen frame out of the scene buffer before another frame draws there.
    void KeepScreenCopy();

    std::shared_ptr<bool> _alive;
    std::unique_ptr<GLShaderProgram> _lit, _litFast, _depth, _ao, _blur, _contact;
    GLShaderProgram* _shading = nullptr;  // the lit program of the view being drawn
    std::unique_ptr<GLFramebuffer> _scene, _screenCopy, _readBand, _shadow, _normalDepth, _aoA, _aoB, _groundHeight,
        _groundBlur, _groundContact;
    // The shadow and floor height maps of the casters not moving, kept while others move.
    std::unique_ptr<GLFramebuffer> _shadowKept, _groundHeightKept;
    CasterMotion _shadowMotion, _contactMotion;
    Vector3 _groundMin, _groundMax;                  // world box the ground maps cover
    uint64_t _shadowDigest = 0, _contactDigest = 0;  // of what the shadow and ground maps hold
    uint64_t _occlusionDigest = 0;                   // of the view and surfaces the occlusion map holds
    std::unique_ptr<GLTexture> _white;
    // What the lit shader samples where a surface has no picture, no occlusion map, or the
    // frame no occlusion or floor contact: each sampled like what it stands in for, so
    // that a software rasteriser needs one compiled shader for both (ShaderWarmUp).
    std::unique_ptr<GLTexture> _noPicture, _noOcclusionMap, _noOcclusion, _noContact;
    std::unique_ptr<GLOverlayRenderer> _overlay;
    std::unique_ptr<GLPostProcess> _post;
    std::unique_ptr<GLHighlightPass> _highlight;
    std::string _rendererName;
    unsigned _emptyVao = 0;
    float _maxAnisotropy = 1;
    int _maxSamples = 1;

    struct PackedLight {
        float position[4], color[4], spot[4];  // as the shader reads them
        bool local = false;
    };
    std::vector<PackedLight> _frameLights;
    std::vector<std::pair<float, int>> _candidates;  // distance to the object, light index
    std::vector<int> _chosenLights, _appliedLights;  // for this object; what the lit program holds now
    bool _lightsApplied = false;

    RenderTarget* _target = nullptr;
    int _width = 0, _height = 0;
    int _sceneWidth = 0, _sceneHeight = 0;  // the scene buffer: the output, scaled
    int _bandRows = 0;                      // rows of a band in a banded frame, else 0
    int _bandY = 0;                         // the output row the band being drawn starts at
    // A banded frame's views and overlays, drawn again for every band at the end of the frame;
    // the flag marks the first band, which alone counts into the frame's figures.
    std::vector<std::function<void(bool first)>> _bandDraws;
    int _progressStep = -1;  // the next part of a pending progressive frame: 0 the maps, then bands
    bool _mapsOnly = false;  // views draw only their shadow, contact and occlusion maps
    std::unique_ptr<GLFramebuffer> _progressOut;  // where a progressive frame is put together
    bool _postProcess = false;
    GLFramebuffer* _resolved = nullptr;
    bool _inFrame = false;
    bool _screenValid = false;
    bool _screenInScene = false;    // the last screen frame is still in _scene, not in _screenCopy
    bool _noDirectResolve = false;  // the window's buffer refused the scene's multisampled colour
    const Material* _lastMaterial = nullptr;
    bool _reportedError = false;
};
