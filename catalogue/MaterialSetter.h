#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Material;
class MeshRenderer;
class SetAOMap;

// Applies an engine material to a mesh that is not a product part, keeping
// that mesh's own occlusion map.
class MaterialSetter : public Component {
    SKARVO_TYPE(MaterialSetter, Component)

public:
    Ref<MeshRenderer> renderer;
    Ref<SetAOMap> aOMap;

    void Reflect(Reflector& r) override;
    void SetMaterial(Material* sharedMaterial);
    // Authoring aid: the first renderer and occlusion setter of the object tree.
    void Reset();
};
