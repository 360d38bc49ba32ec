#pragma once
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Ref.h"

// How a surface looks: a shader by name and its properties. Shaders: "Standard"
// (lit; colour, main texture, smoothness, metallic, occlusion map), "Unlit"
// (colour times texture, for views and emissive panels) and "Transparent"
// (lit, blended by colour alpha). Colours are display (sRGB) values.
//
// Properties are also reachable by name, the way material code copies them:
// "_Color", "_MainTex", "_Glossiness" (or "_Smoothness"), "_Metallic" and
// "_EmissionColor" map to the fields below; other names ("_OcclusionMap",
// "_OcclusionStrength", ...) live in the named lists.
class Material : public Asset {
    SKARVO_TYPE(Material, Asset)

public:
    struct ColorProperty {
        std::string name;
        Color value;
        void Reflect(Reflector& r);
    };
    struct TextureProperty {
        std::string name;
        Ref<Texture2D> value;
        Vector2 scale{1, 1};
        Vector2 offset;
        void Reflect(Reflector& r);
    };
    struct FloatProperty {
        std::string name;
        float value = 0;
        void Reflect(Reflector& r);
    };

    std::string shader = "Standard";
    Color color{1, 1, 1, 1};
    Ref<Texture2D> mainTexture;
    std::string mainTexturePath;  // an image file used when mainTexture is not set
    Vector2 mainTextureScale{1, 1};
    Vector2 mainTextureOffset;
    float smoothness = 0.3f;  // 0 matte .. 1 mirror-like lacquer
    float metallic = 0;
    Color emission{0, 0, 0, 1};
    bool doubleSided = false;
    std::vector<ColorProperty> colors;
    std::vector<TextureProperty> textures;
    std::vector<FloatProperty> floats;

    void Reflect(Reflector& r) override;

    bool HasProperty(const std::string& name) const;
    Color GetColor(const std::string& name) const;  // black when unknown
    void SetColor(const std::string& name, const Color& value);
    // "_MainTex" answers mainTexture, else the texture of mainTexturePath.
    Texture2D* GetTexture(const std::string& name) const;
    void SetTexture(const std::string& name, Texture2D* value);
    Vector2 GetTextureScale(const std::string& name) const;
    void SetTextureScale(const std::string& name, const Vector2& value);
    Vector2 GetTextureOffset(const std::string& name) const;
    void SetTextureOffset(const std::string& name, const Vector2& value);
    float GetFloat(const std::string& name) const;  // 0 when unknown
    void SetFloat(const std::string& name, float value);

    // Every property of `other`, not its shader: afterwards this material's
    // properties are exactly those of `other` (an occlusion map of its own is
    // overwritten too, so callers that keep one set it again).
    void CopyPropertiesFromMaterial(const Material& other);
    // Shader and every property.
    void CopyFrom(const Material& other);

    bool isTransparent() const;
    bool isUnlit() const;

private:
    Texture2D* MainTexture() const;
    const TextureProperty* FindTexture(const std::string& name) const;
    TextureProperty& TextureSlot(const std::string& name);

    mutable Ref<Texture2D> _pathTexture;  // resolved from mainTexturePath
    mutable std::string _resolvedPath;
};
