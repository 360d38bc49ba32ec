/*
 * Keeps a surface's properties in two places and hides the split behind access by name. A few
 * well-known names go to dedicated fields, which the getters and setters test first; other names
 * are searched in one of three lists, for colours, textures and floats. Getters answer a default
 * for a missing name and add nothing, while setters append an entry. The main texture has a second
 * source, an image path, whose loaded texture is cached in mutable members so that const getters
 * can fill it.
 */
#include "platform/render/Material.h"

#include <algorithm>

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(Material)

namespace {
bool IsColorName(const std::string& n) { return n == "_Color"; }
bool IsMainTexName(const std::string& n) { return n == "_MainTex"; }
bool IsSmoothnessName(const std::string& n) { return n == "_Glossiness" || n == "_Smoothness"; }
bool IsMetallicName(const std::string& n) { return n == "_Metallic"; }
bool IsEmissionName(const std::string& n) { return n == "_EmissionColor"; }

// List deduces as const or not, so getters get a const iterator and setters a writable one. The
// first match wins: a later duplicate in the public lists is not reached by name.
template <class List>
auto FindByName(List& list, const std::string& name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.name == name; });
}

// The braces fill a new entry by position, so this needs a struct that starts with name and then
// value.
template <class List, class Value>
void SetByName(List& list, const std::string& name, const Value& value) {
    auto it = FindByName(list, name);
    if (it != list.end())
        it->value = value;
    else
        list.push_back({name, value});
}
}  // namespace

void Material::ColorProperty::Reflect(Reflector& r) {
    r.Field("name", name);
    r.Field("value", value);
}

void Material::TextureProperty::Reflect(Reflector& r) {
    r.Field("name", name);
    r.Field("value", value);
    r.Field("scale", scale);
    r.Field("offset", offset);
}

void Material::FloatProperty::Reflect(Reflector& r) {
    r.Field("name", name);
    r.Field("value", value);
}

void Material::Reflect(Reflector& r) {
    Asset::Reflect(r);
    r.Field("shader", shader);
    r.Field("color", color);
    r.Field("mainTexture", mainTexture);
    r.Field("mainTexturePath", mainTexturePath);
    r.Field("mainTextureScale", mainTextureScale);
    r.Field("mainTextureOffset", mainTextureOffset);
    r.Field("smoothness", smoothness);
    r.Field("metallic", metallic);
    r.Field("emission", emission);
    r.Field("doubleSided", doubleSided);
    r.Field("colors", colors);
    r.Field("textures", textures);
    r.Field("floats", floats);
}

// The well-known names count as present whatever their value. For others the kind is not checked:
// a match in any list will do, even a texture slot holding null.
bool Material::HasProperty(const std::string& name) const {
    if (IsColorName(name) || IsMainTexName(name) || IsSmoothnessName(name) || IsMetallicName(name) ||
        IsEmissionName(name))
        return true;
    auto has = [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.name == name; });
    };
    return has(colors) || has(textures) || has(floats);
}

Color Material::GetColor(const std::string& name) const {
    if (IsColorName(name)) return color;
    if (IsEmissionName(name)) return emission;
    auto it = FindByName(colors, name);
    return it != colors.end() ? it->value : Color::black();
}

void Material::SetColor(const std::string& name, const Color& value) {
    if (IsColorName(name)) {
        color = value;
        return;
    }
    if (IsEmissionName(name)) {
        emission = value;
        return;
    }
    SetByName(colors, name, value);
}

const Material::TextureProperty* Material::FindTexture(const std::string& name) const {
    auto it = FindByName(textures, name);
    return it != textures.end() ? &*it : nullptr;
}

// The reference points into the vector, so use it at once: adding another slot may move the
// entries. A new slot starts with a null texture and scale 1, so setting just a scale or offset
// already makes HasProperty true.
Material::TextureProperty& Material::TextureSlot(const std::string& name) {
    auto it = FindByName(textures, name);
    if (it != textures.end()) return *it;
    textures.push_back({name, nullptr, {1, 1}, {}});
    return textures.back();
}

// An assigned texture wins over the path. The file is loaded on first use and again once
// mainTexturePath differs from the path last resolved, so that field can be edited directly. While
// _pathTexture is null, each call asks FromFile again.
Texture2D* Material::MainTexture() const {
    if (Texture2D* t = mainTexture.get()) return t;
    if (mainTexturePath.empty()) return nullptr;
    if (!_pathTexture || _resolvedPath != mainTexturePath) {
        _pathTexture = Texture2D::FromFile(mainTexturePath);
        _resolvedPath = mainTexturePath;
    }
    return _pathTexture.get();
}

Texture2D* Material::GetTexture(const std::string& name) const {
    if (IsMainTexName(name)) return MainTexture();
    const TextureProperty* p = FindTexture(name);
    return p ? p->value.get() : nullptr;
}

// A non-null texture leaves mainTexturePath in place, merely hidden. For null the path must go
// too, or MainTexture would bring the file's picture back.
void Material::SetTexture(const std::string& name, Texture2D* value) {
    if (IsMainTexName(name)) {
        mainTexture = value;
        if (!value) mainTexturePath.clear();  // cleared means no picture at all
    } else {
        TextureSlot(name).value = value;
    }
}

Vector2 Material::GetTextureScale(const std::string& name) const {
    if (IsMainTexName(name)) return mainTextureScale;
    const TextureProperty* p = FindTexture(name);
    return p ? p->scale : Vector2{1, 1};
}

void Material::SetTextureScale(const std::string& name, const Vector2& value) {
    if (IsMainTexName(name))
        mainTextureScale = value;
    else
        TextureSlot(name).scale = value;
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
    if (IsMainTexName(name)) return mainTextureOffset;
    const TextureProperty* p = FindTexture(name);
    return p ? p->offset : Vector2{};
}

void Material::SetTextureOffset(const std::string& name, const Vector2& value) {
    if (IsMainTexName(name))
        mainTextureOffset = value;
    else
        TextureSlot(name).offset = value;
}

float Material::GetFloat(const std::string& name) const {
    if (IsSmoothnessName(name)) return smoothness;
    if (IsMetallicName(name)) return metallic;
    auto it = FindByName(floats, name);
    return it != floats.end() ? it->value : 0.0f;
}

// "_Glossiness" and "_Smoothness" write the same field, so the last value set is read back under
// both names.
void Material::SetFloat(const std::string& name, float value) {
    if (IsSmoothnessName(name)) {
        smoothness = value;
        return;
    }
    if (IsMetallicName(name)) {
        metallic = value;
        return;
    }
    SetByName(floats, name, value);
}

// The lists are replaced whole, not merged. The path cache is not copied, as MainTexture compares
// paths and reloads when they differ.
void Material::CopyPropertiesFromMaterial(const Material& other) {
    if (&other == this) return;
    color = other.color;
    mainTexture = other.mainTexture;
    mainTexturePath = other.mainTexturePath;
    mainTextureScale = other.mainTextureScale;
    mainTextureOffset = other.mainTextureOffset;
    smoothness = other.smoothness;
    metallic = other.metallic;
    emission = other.emission;
    doubleSided = other.doubleSided;
    colors = other.colors;
    textures = other.textures;
    floats = other.floats;
}

void Material::CopyFrom(const Material& other) {
    if (&other == this) return;
    shader = other.shader;
    CopyPropertiesFromMaterial(other);
}

bool Material::isTransparent() const { return shader == "Transparent"; }

bool Material::isUnlit() const { return shader == "Unlit"; }
