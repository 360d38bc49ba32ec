#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/GLRenderBackend.h"
#include "platform/render/SceneLighting.h"

class Material;
class World;

// A software rasteriser compiles a shader for every combination of render
// state the first time a context draws with it, a second or more each: the
// first frame of the room, of a product picture or of a material not seen
// before stalls the window that long. This draws every combination the
// world's materials can make, once per kind of frame, into small off-screen
// frames on a thread of its own, with the window's own backend and context
// lent to it (WindowContextLoan); the window is drawn meanwhile through a
// stand-in. The start-up flow waits for done() before it shows the room.
class ShaderWarmUp {
public:
    // One kind of frame the window draws: its settings, size and lights.
    struct Frame {
        GLRenderBackend::Options options;
        int width = 0, height = 0;
        bool picture = false;  // an off-screen picture (no occlusion, no floor contact)
        SceneLighting lighting;
    };

    // What of a surface decides which shader the rasteriser compiles: how its
    // textures are sampled (format, wrapping, filtering, power-of-two sizes)
    // and whether it is blended.
    struct TextureState {
        bool present = false;
        bool rgb = false, linear = false, repeat = true, mipmaps = true, filter = true;
        bool powerOfTwoWidth = true, powerOfTwoHeight = true;
        bool operator==(const TextureState&) const = default;
        auto operator<=>(const TextureState&) const = default;
    };
    struct Look {
        TextureState main, occlusion;
        bool transparent = false;
        bool operator==(const Look&) const = default;
        auto operator<=>(const Look&) const = default;
    };

    ShaderWarmUp();
    ~ShaderWarmUp();
    ShaderWarmUp(const ShaderWarmUp&) = delete;
    ShaderWarmUp& operator=(const ShaderWarmUp&) = delete;

    // The looks the world's materials can make: each material's own, and every
    // opaque one with each occlusion map of the world (products keep their own
    // maps under a chosen material). Main thread.
    static std::vector<Look> LooksOf(World& world);
    static Look LookOf(const Material& material);
    static TextureState StateOf(Texture2D* texture);

    // Draws every look in every frame with `backend` on a thread that calls `take`
    // first (its context current there; false: nothing is drawn) and `give` at
    // the end. Until done() the caller leaves `backend` and its context alone.
    // Main thread: the objects drawn are made here, so the thread touches
    // nothing of the world.
    void Start(GLRenderBackend& backend, std::function<bool()> take, std::function<void()> give,
               const std::vector<Frame>& frames, const std::vector<Look>& looks);
    // Share of the frames drawn; 1 when none was started.
    float progress() const;
    bool done() const { return progress() >= 1; }
    // Waits for the thread, which stops after the frame it is drawing.
    void Stop();

    // Frames drawn and to draw.
    int framesDrawn() const { return _drawn.load(); }
    int framesTotal() const { return _total; }

    struct Job;

private:
    std::thread _thread;
    std::vector<std::unique_ptr<Job>> _jobs;
    std::atomic<int> _drawn{0};
    std::atomic<bool> _stop{false};
    int _total = 0;
};
