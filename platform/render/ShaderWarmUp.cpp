/*
 * Draws a small sample scene for every pairing of frame kind and material look on a worker thread,
 * so the first real frames need not stall on preparing shaders. LooksOf boils the world's
 * materials down to the distinct ways they are sampled, and Start turns these into jobs before
 * handing them to the worker. From then on the worker owns the job list until it is joined; other
 * threads follow it through progress. Stop, also run by the destructor and by Start itself, ends
 * the work.
 */
#include "platform/render/ShaderWarmUp.h"

#include <algorithm>
#include <set>

#include "platform/math/Quaternion.h"
#include "platform/render/DrawList.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralTexture.h"
#include "platform/render/RenderStats.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/RenderView.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

// One look in one kind of frame, with everything it draws: made on the main
// thread, drawn on a worker, destroyed on the main thread again.
struct ShaderWarmUp::Job {
    Frame frame;
    std::shared_ptr<Mesh> box, floor;
    std::vector<std::unique_ptr<Texture2D>> textures;
    std::unique_ptr<Material> surface, ground;
    // The items point at the meshes and materials above, and the materials at the textures,
    // without owning them, so a job has to live and die as a whole.
    DrawList list;
    RenderView view;
};

namespace {

// A power of two has a single bit set: 64 & 63 is 0, but 48 & 47 is 32. Zero is ruled out first.
bool PowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

void Size(Texture2D& t, int& width, int& height) {
    // A pattern is made when first drawn; its size is known before.
    if (!t.isLoaded() && t.file.empty() && !t.procedural.kind.empty()) {
        width = height = ProceduralTexture::Size(t.procedural);
        return;
    }
    width = t.width();
    height = t.height();
}

// A small picture sampled as `state` says (what is in it does not matter).
std::unique_ptr<Texture2D> PictureLike(const ShaderWarmUp::TextureState& state) {
    // Just the power-of-two property of each side is kept, 64 standing for yes and 48 for no, so
    // large pictures cost no more than small ones.
    auto t = std::make_unique<Texture2D>(state.powerOfTwoWidth ? 64 : 48, state.powerOfTwoHeight ? 64 : 48,
                                         state.rgb ? TextureFormat::RGB24 : TextureFormat::RGBA32);
    t->linear = state.linear;
    t->repeat = state.repeat;
    t->mipmaps = state.mipmaps;
    t->filter = state.filter;
    return t;
}

// Keeps pointers to the mesh and material, which must outlive the item.
DrawList::Item ItemOf(const Mesh& mesh, const Material& material, const Vector3& at) {
    DrawList::Item item;
    item.mesh = &mesh;
    item.material = &material;
    item.localToWorld = Matrix4x4::TRS(at, Quaternion::identity(), Vector3::one());
    item.bounds = Mesh::TransformBounds(mesh.bounds(), item.localToWorld);
    return item;
}

// A box of the look standing on a floor, both casting shadows, the box tinted
// as a selected product is, seen from the front and above.
std::unique_ptr<ShaderWarmUp::Job> MakeJob(const ShaderWarmUp::Frame& frame, const ShaderWarmUp::Look& look) {
    auto job = std::make_unique<ShaderWarmUp::Job>();
    job->frame = frame;
    // Centred at half its height, the box stands on y = 0, where the floor's top also lies.
    job->box = MeshFactory::Box({0.6f, 0.6f, 0.6f}, {0, 0.3f, 0});
    job->floor = MeshFactory::Box({4, 0.02f, 4}, {0, -0.01f, 0});
    job->surface = std::make_unique<Material>();
    job->surface->shader = look.transparent ? "Transparent" : "Standard";
    job->surface->color = Color(1, 1, 1, look.transparent ? 0.5f : 1);
    if (look.main.present) {
        job->textures.push_back(PictureLike(look.main));
        // The raw pointer stays valid when the vector grows, since that moves the unique_ptr and
        // not the texture.
        job->surface->mainTexture = job->textures.back().get();
    }
    if (look.occlusion.present) {
        job->textures.push_back(PictureLike(look.occlusion));
        job->surface->SetTexture("_OcclusionMap", job->textures.back().get());
        job->surface->SetFloat("_OcclusionStrength", 1);
    }
    job->ground = std::make_unique<Material>();

    DrawList::Item box = ItemOf(*job->box, *job->surface, {});
    box.highlight = Color(0.2f, 0.6f, 0.5f, 0.3f);
    DrawList::Item floor = ItemOf(*job->floor, *job->ground, {});
    (look.transparent ? job->list.transparent : job->list.opaque).push_back(box);
    // The floor is opaque even when the look is transparent, so such a job has something in both
    // lists.
    job->list.opaque.push_back(floor);
    // Picture frames get no shadow casters, just as ObjectPicture draws without shadows.
    if (!frame.picture) {
        job->list.shadowCasters = {box, floor};
        job->list.sceneBounds = floor.bounds;
        job->list.sceneBounds.Encapsulate(box.bounds);
        job->list.hasSceneBounds = true;
    }

    RenderView& v = job->view;
    const Vector3 eye{0, 1.4f, -2.6f};
    // The max avoids a division by zero for a frame without height.
    const float aspect = static_cast<float>(frame.width) / std::max(1, frame.height);
    v.view = Matrix4x4::Scale({1, 1, -1}) *
             Matrix4x4::TRS(eye, Quaternion::LookRotation(Vector3(0, 0.3f, 0) - eye, Vector3::up()), Vector3::one())
                 .inverse();
    v.projection = Matrix4x4::Perspective(40, aspect, 0.1f, 20);
    v.position = eye;
    v.forward = (Vector3(0, 0.3f, 0) - eye).normalized();
    v.viewport = Rect(0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height));
    v.nearClip = 0.1f;
    v.farClip = 20;
    return job;
}

}  // namespace

ShaderWarmUp::ShaderWarmUp() = default;

// The worker uses this object's members, so it must be joined before they go; destroying a
// joinable std::thread would also terminate the program.
ShaderWarmUp::~ShaderWarmUp() {
    Stop();
}

ShaderWarmUp::TextureState ShaderWarmUp::StateOf(Texture2D* t) {
    TextureState s;
    if (!t) return s;
    s.present = true;
    // The format counts only once the texture is loaded; until then it is treated as not RGB.
    s.rgb = t->isLoaded() && t->format() == TextureFormat::RGB24;
    s.linear = t->linear;
    s.repeat = t->repeat;
    s.mipmaps = t->mipmaps;
    s.filter = t->filter;
    int w = 0, h = 0;
    // Goes through Size so that a pattern not made yet reports its coming side.
    Size(*t, w, h);
    s.powerOfTwoWidth = PowerOfTwo(w);
    s.powerOfTwoHeight = PowerOfTwo(h);
    return s;
}

ShaderWarmUp::Look ShaderWarmUp::LookOf(const Material& m) {
    Look look;
    look.main = StateOf(m.GetTexture("_MainTex"));
    look.occlusion = StateOf(m.GetTexture("_OcclusionMap"));
    look.transparent = m.isTransparent();
    // The renderer samples its white stand-ins like a picture of each kind (GLRenderBackend).
    if (!look.main.present) look.main = TextureState{true};
    if (!look.occlusion.present) {
        look.occlusion = TextureState{true};
        look.occlusion.linear = true;
    }
    return look;
}

std::vector<ShaderWarmUp::Look> ShaderWarmUp::LooksOf(World& world) {
    // Starting with the default material means there is at least one look even in an empty world.
    std::vector<const Material*> materials = {&DrawListBuilder::DefaultMaterial()};
    for (Material* m : world.assets().FindAll<Material>())
        materials.push_back(m);
    auto renderers = world.FindObjectsOfType<MeshRenderer>(true);
    // Templates are held by the asset store, outside the scene, so their renderers are added
    // separately.
    for (GameObject* t : world.assets().templates())
        for (MeshRenderer* r : t->GetComponentsInChildren<MeshRenderer>(true))
            renderers.push_back(r);
    for (MeshRenderer* r : renderers)
        if (const Material* m = r->drawnMaterial()) materials.push_back(m);

    // The sets merge materials that sample alike: a hundred materials that differ only in colour
    // end as one look.
    std::set<Look> looks;
    std::set<TextureState> occlusions;
    for (const Material* m : materials) {
        Look look = LookOf(*m);
        looks.insert(look);
        occlusions.insert(look.occlusion);
    }
    // A second pass, because the occlusion states must all be known first. Each opaque look is
    // paired with every one of them, also in pairings that no material has now: 3 main states and
    // 2 occlusion states give up to 6 looks. Transparent looks keep just their own.
    for (const Material* m : materials) {
        Look look = LookOf(*m);
        if (look.transparent) continue;
        for (const TextureState& o : occlusions) {
            look.occlusion = o;
            looks.insert(look);
        }
    }
    return {looks.begin(), looks.end()};
}

void ShaderWarmUp::Start(GLRenderBackend& backend, std::function<bool()> take, std::function<void()> give,
                         const std::vector<Frame>& frames, const std::vector<Look>& looks) {
    // Has to come first: an earlier worker may still be walking _jobs, and assigning to a joinable
    // std::thread terminates the program. Stop also sets _stop, which is why it is cleared
    // afterwards.
    Stop();
    _jobs.clear();
    _drawn = 0;
    _stop = false;
    // One job per pair, so 2 frames and 5 looks make 10.
    for (const Frame& f : frames)
        for (const Look& l : looks)
            _jobs.push_back(MakeJob(f, l));
    _total = static_cast<int>(_jobs.size());
#ifdef __EMSCRIPTEN__
    // No threads in the page (its context compiles as it draws).
    _drawn = _total;
    (void)backend;
    (void)take;
    (void)give;
#else
    // The backend is captured by reference and must outlive the worker. Take runs on the worker
    // and tells whether a context is current there; give is its counterpart.
    _thread = std::thread([this, &backend, take = std::move(take), give = std::move(give)] {
        const bool current = take();
        // Every job replaces the backend's options, so the caller's are kept here and put back
        // after the loop.
        const GLRenderBackend::Options kept = backend.options;
        for (const std::unique_ptr<Job>& job : _jobs) {
            if (current && !_stop) {
                backend.options = job->frame.options;
                backend.options.quiet = true;  // the log's listeners belong to the main thread
                // Pictures go into a target as ObjectPicture draws them; the window's frames take the
                // screen's way (scaled, smoothed, in bands), which finds no window to show them in here.
                RenderTarget target(job->frame.width, job->frame.height);
                RenderStats stats;
                backend.BeginFrame(job->frame.picture ? &target : nullptr, job->frame.width, job->frame.height);
                backend.DrawView(job->view, job->list, job->frame.lighting, stats);
                backend.EndFrame();
                // Waits until GL has carried out the commands, so the job counts as drawn when its
                // work is really over.
                glFinish();
                target.gpu.resource.reset();  // while the context is current
            }
            // Skipped jobs count as well, so progress still reaches 1 after a stop or when take
            // fails.
            ++_drawn;
        }
        backend.options = kept;
        // What the jobs uploaded goes while their context is current.
        _jobs.clear();
        // Last, because releasing the jobs needs the context, and only when take succeeded.
        if (current) give();
    });
#endif
}

float ShaderWarmUp::progress() const {
    // Without jobs the work counts as finished, which also avoids dividing by zero.
    if (_total == 0) return 1;
    return static_cast<float>(_drawn.load()) / static_cast<float>(_total);
}

void ShaderWarmUp::Stop() {
    // The flag is set before the join, or the wait would last for all remaining jobs. It is
    // checked between jobs, so the one being drawn still finishes. The joinable test lets Stop be
    // called repeatedly or before any Start.
    _stop = true;
    if (_thread.joinable()) _thread.join();
}
