#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector3.h"
#include "platform/render/DrawList.h"

class GLShaderProgram;
class Mesh;

// Lays the highlight tint of the items that have one over what the view has
// drawn: blended, depth-tested against the scene, stronger towards the
// silhouette so the selected product reads as outlined.
class GLHighlightPass {
public:
    GLHighlightPass();
    ~GLHighlightPass();

    bool Init(std::string& error);
    // `draw` draws an item's mesh with the current program bound.
    void Draw(const std::vector<const DrawList::Item*>& items, const Matrix4x4& viewProj, const Vector3& cameraPos,
              const std::function<void(const Mesh&)>& draw);

private:
    std::unique_ptr<GLShaderProgram> _program;
};
