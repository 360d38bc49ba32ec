/*
 * Redraws highlighted items as a translucent tint over a finished view. Init builds the program;
 * Draw sets the camera uniforms and blend state once, then gives each item its matrix and tint and
 * leaves the mesh itself to the caller's callback. The scene's depth must still be in the bound
 * framebuffer, since hidden parts are rejected against it.
 */
#include "platform/render/GLHighlightPass.h"

#include "platform/render/GLHeaders.h"
#include "platform/render/GLShaderProgram.h"

#if SKARVO_HAS_GL

namespace {

const char* kVertex = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProj * world;
}
)GLSL";

// With a tint alpha of 0.5, a surface facing the camera gets 0.5 * 0.6 = 0.3 and one seen edge-on
// 0.5 * 1.4 = 0.7. The abs() treats back faces, which are drawn as well, like front faces.
const char* kFragment = R"GLSL(
in vec3 vWorldPos;
in vec3 vNormal;
layout(location = 0) out vec4 fragColor;
uniform vec4 uTint;
uniform vec3 uCameraPos;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorldPos);
    float rim = 1.0 - abs(dot(n, v));
    fragColor = vec4(uTint.rgb, clamp(uTint.a * (0.6 + 0.8 * rim * rim), 0.0, 1.0));
}
)GLSL";

}  // namespace

// Defined here, where GLShaderProgram is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
GLHighlightPass::GLHighlightPass() = default;
GLHighlightPass::~GLHighlightPass() = default;

bool GLHighlightPass::Init(std::string& error) {
    _program = std::make_unique<GLShaderProgram>();
    return _program->Build(kVertex, kFragment, error);
}

void GLHighlightPass::Draw(const std::vector<const DrawList::Item*>& items, const Matrix4x4& viewProj,
                           const Vector3& cameraPos, const std::function<void(const Mesh&)>& draw) {
    if (items.empty() || !_program) return;
    _program->Use();
    _program->Set("uViewProj", viewProj);
    _program->Set("uCameraPos", cameraPos);
    glEnable(GL_BLEND);
    // Colour is mixed by the tint's alpha, while the alpha already in the target is kept (0 *
    // source + 1 * destination).
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Depth is tested but not written, so tinted items do not hide one another and the scene's
    // depth stays as it was.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Drawn onto the very surfaces already in the depth buffer.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the tint towards the viewer, so it passes the test despite small
    // rounding differences.
    glPolygonOffset(-1.0f, -2.0f);
    for (const DrawList::Item* item : items) {
        _program->Set("uModel", item->localToWorld);
        _program->Set("uTint", item->highlight);
        draw(*item->mesh);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

#else

GLHighlightPass::GLHighlightPass() = default;
GLHighlightPass::~GLHighlightPass() = default;
bool GLHighlightPass::Init(std::string&) {
    return false;
}
void GLHighlightPass::Draw(const std::vector<const DrawList::Item*>&, const Matrix4x4&, const Vector3&,
                           const std::function<void(const Mesh&)>&) {
}

#endif
