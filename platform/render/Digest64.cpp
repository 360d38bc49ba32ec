/*
 * Folds what a draw depends on into one running 64-bit hash, so that a changed digest signals a
 * changed picture. Each Add continues from the last state, which makes the order of calls matter.
 * Meshes, materials and textures enter by address as well as by version or fields, so digests
 * compare only within one run.
 */
#include "platform/render/Digest64.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"

void Digest64::Add(const std::string& s) {
    for (unsigned char c : s)
        _h = (_h ^ c) * 1099511628211ull;
    // The length separates neighbouring strings: "ab", "c" and "a", "bc" would otherwise hash
    // alike.
    Add(s.size());
}

void Digest64::Add(const Color& c) {
    Add(c.r);
    Add(c.g);
    Add(c.b);
    Add(c.a);
}

void Digest64::Add(const Vector2& v) {
    Add(v.x);
    Add(v.y);
}

void Digest64::Add(const Vector3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
}

void Digest64::Add(const Rect& r) {
    Add(r.x);
    Add(r.y);
    Add(r.width);
    Add(r.height);
}

void Digest64::Add(const Matrix4x4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            Add(m.at(r, c));
}

void Digest64::AddTexture(const Texture2D* t) {
    Add(t);
    // The version catches edits made in place, which leave the address the same.
    if (t) Add(t->version());
}

void Digest64::AddMaterial(const Material* m) {
    Add(m);
    if (!m) return;
    Add(m->color);
    Add(m->emission);
    Add(m->smoothness);
    Add(m->metallic);
    Add(m->doubleSided);
    Add(m->mainTextureScale);
    Add(m->mainTextureOffset);
    AddTexture(m->GetTexture("_MainTex"));
    for (const auto& c : m->colors)
        Add(c.value);
    for (const auto& f : m->floats)
        Add(f.value);
    for (const auto& t : m->textures) {
        AddTexture(t.value.get());
        Add(t.scale);
        Add(t.offset);
    }
}

void Digest64::AddItems(const std::vector<DrawList::Item>& items) {
    // Adding the count first makes an item moved between two consecutive lists change the digest.
    Add(items.size());
    for (const auto& item : items) {
        Add(item.mesh);
        if (item.mesh) Add(item.mesh->version());
        AddMaterial(item.material);
        Add(item.localToWorld);
        Add(item.receiveShadows);
        Add(item.highlight);
    }
}
