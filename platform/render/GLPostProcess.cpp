/*
 * Brings a rendered scene into the output framebuffer, optionally smoothing edges and changing the
 * size on the way. Apply blits directly when smoothing is off. Otherwise it gets the scene as a
 * texture, resolving it if needed, runs the smoothing shader over a full-screen triangle, and
 * scales the result last. The intermediate buffers are kept between calls and rebuilt when the
 * scene size changes. Init has to succeed before smoothing is used.
 */
#include "platform/render/GLPostProcess.h"

#include "platform/render/GLFramebuffer.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/GLShaderProgram.h"
#include "platform/render/GLShaderSources.h"
#include "platform/system/Log.h"

#if SKARVO_HAS_GL

namespace {

// Edge smoothing from the luma of the four diagonal neighbours: blur along
// the edge direction, and keep the wider blur only where it stays inside the
// local luma range (so texture detail is not smeared).
const char* kFragment = R"GLSL(
in vec2 vUV;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uTexel;

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    vec3 m = texture(uSource, vUV).rgb;
    vec3 nw = texture(uSource, vUV + vec2(-1.0, -1.0) * uTexel).rgb;
    vec3 ne = texture(uSource, vUV + vec2(1.0, -1.0) * uTexel).rgb;
    vec3 sw = texture(uSource, vUV + vec2(-1.0, 1.0) * uTexel).rgb;
    vec3 se = texture(uSource, vUV + vec2(1.0, 1.0) * uTexel).rgb;
    float lNW = Luma(nw), lNE = Luma(ne), lSW = Luma(sw), lSE = Luma(se), lM = Luma(m);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (lMax - lMin < max(0.0312, lMax * 0.125)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * (0.25 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uSource, vUV + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(uSource, vUV + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uSource, vUV - dir * 0.5).rgb + texture(uSource, vUV + dir * 0.5).rgb);
    float lB = Luma(b);
    fragColor = vec4((lB < lMin || lB > lMax) ? a : b, 1.0);
}
)GLSL";

}  // namespace

GLPostProcess::GLPostProcess(std::shared_ptr<bool> contextAlive) : _alive(std::move(contextAlive)) {
}

GLPostProcess::~GLPostProcess() = default;

// The shader leaves a pixel alone when its local contrast is below an eighth of the brightest
// luma, or below 0.0312 in dark areas. For a bright upper and black lower pair of neighbours, dir
// is (-2, 0), reduce is 0.0625 and the scale 16, so the step is clamped to 8 texels: the narrow
// blur samples 1.33 texels to either side, the wide one adds samples at 4.
bool GLPostProcess::Init(std::string& error) {
    _program = std::make_unique<GLShaderProgram>();
    return _program->Build(GLShaderSources::FullscreenVertex(), kFragment, error);
}

// Returns the cached buffer if its size still fits, else replaces it. A failed creation empties
// the slot and returns null, so the next call tries again and logs again.
GLFramebuffer* GLPostProcess::Scratch(std::unique_ptr<GLFramebuffer>& fb, int width, int height) {
    if (fb && fb->Matches(GLFramebuffer::Kind::ColorTexture, width, height, 1)) return fb.get();
    fb = std::make_unique<GLFramebuffer>(_alive);
    std::string error;
    if (!fb->Create(GLFramebuffer::Kind::ColorTexture, width, height, 1, false, error)) {
        Log::Error("OpenGL: post-process buffer: " + error);
        fb.reset();
    }
    return fb.get();
}

bool GLPostProcess::Apply(GLFramebuffer& scene, int sceneWidth, int sceneHeight, unsigned outFbo, int outWidth,
                          int outHeight, bool smoothEdges, unsigned emptyVao) {
    // A scissor rectangle left over from earlier drawing would clip the blits as well as the
    // triangle.
    glDisable(GL_SCISSOR_TEST);
    bool scaled = sceneWidth != outWidth || sceneHeight != outHeight;
    auto blit = [](unsigned from, int fw, int fh, unsigned to, int tw, int th) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        // Equal sizes map pixel to pixel, so nearest copies the colours unchanged; only a change
        // of size needs filtering.
        glBlitFramebuffer(0, 0, fw, fh, 0, 0, tw, th, GL_COLOR_BUFFER_BIT,
                          fw == tw && fh == th ? GL_NEAREST : GL_LINEAR);
    };
    if (!smoothEdges) {
        blit(scene.fbo(), sceneWidth, sceneHeight, outFbo, outWidth, outHeight);
        return true;
    }
    // A multisampled scene is resolved into a texture first; a plain one is read as it is.
    unsigned source = scene.samples() == 1 ? scene.texture() : 0;
    // A scene whose colour is a renderbuffer has no texture even with one sample, so it takes this
    // copy too.
    if (!source) {
        GLFramebuffer* resolved = Scratch(_resolved, sceneWidth, sceneHeight);
        if (!resolved) return false;
        // Source and destination have the same size here, as GL requires when it resolves a
        // multisampled source.
        blit(scene.fbo(), sceneWidth, sceneHeight, resolved->fbo(), sceneWidth, sceneHeight);
        source = resolved->texture();
    }
    // Smoothed at the scene's size, then filtered up: a quarter of the taps at half resolution.
    GLFramebuffer* smoothed = scaled ? Scratch(_smoothed, sceneWidth, sceneHeight) : nullptr;
    if (scaled && !smoothed) return false;
    // With equal sizes the shader writes straight to the output. When scaling, it needs a buffer
    // separate from the resolved one, because a texture must not be read while it is being drawn
    // to.
    glBindFramebuffer(GL_FRAMEBUFFER, smoothed ? smoothed->fbo() : outFbo);
    glViewport(0, 0, sceneWidth, sceneHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    _program->Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    _program->Set("uSource", 0);
    // The size of one source pixel in uv units: for a width of 800, a step of 1 in x is 0.00125.
    _program->Set("uTexel", 1.0f / sceneWidth, 1.0f / sceneHeight);
    // The triangle is drawn without vertex buffers, but a core profile context still refuses to
    // draw with no vertex array bound.
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Scaling comes after smoothing, so the shader sees the original hard edges rather than ones
    // already blurred by the filter.
    if (smoothed) blit(smoothed->fbo(), sceneWidth, sceneHeight, outFbo, outWidth, outHeight);
    return true;
}

#else

GLPostProcess::GLPostProcess(std::shared_ptr<bool> contextAlive) : _alive(std::move(contextAlive)) {
}
GLPostProcess::~GLPostProcess() = default;
// Built without GL headers, the pass reports failure and leaves `error` unset.
bool GLPostProcess::Init(std::string&) {
    return false;
}
// False tells the caller that nothing was written to the output.
bool GLPostProcess::Apply(GLFramebuffer&, int, int, unsigned, int, int, bool, unsigned) {
    return false;
}

#endif
