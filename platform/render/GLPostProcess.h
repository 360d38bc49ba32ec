#pragma once
#include <memory>
#include <string>

class GLFramebuffer;
class GLShaderProgram;

// The last pass of a frame that is not copied straight to its output: the
// scene (multisampled or not, maybe at a lower resolution) filtered up to the
// output's size, its edges first smoothed by a cheap filter (FXAA-like) at
// the scene's own size when asked. Used while the view moves on a slow machine.
class GLPostProcess {
public:
    explicit GLPostProcess(std::shared_ptr<bool> contextAlive);
    ~GLPostProcess();

    bool Init(std::string& error);
    // Draws `scene` (its colour, `sceneWidth` by `sceneHeight`) into `outFbo`
    // of `outWidth` by `outHeight`. `emptyVao` feeds the full-screen triangle.
    bool Apply(GLFramebuffer& scene, int sceneWidth, int sceneHeight, unsigned outFbo, int outWidth, int outHeight,
               bool smoothEdges, unsigned emptyVao);

private:
    // A colour texture of the size, kept for the next frames.
    GLFramebuffer* Scratch(std::unique_ptr<GLFramebuffer>& fb, int width, int height);

    std::shared_ptr<bool> _alive;
    std::unique_ptr<GLShaderProgram> _program;
    std::unique_ptr<GLFramebuffer> _resolved, _smoothed;
};
