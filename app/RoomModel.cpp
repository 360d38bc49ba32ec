/*
 * Turns the active products and, on request, the room around them into one binary glTF model, kept
 * in memory or written to disk. Build gathers the products and the renderers the main camera's
 * mask lets through, then hands them to a Builder, which packs geometry and pictures into one byte
 * buffer and links meshes, materials and nodes by index. Positions, normals, rotations and
 * triangle corners are mirrored together; changing one without the others turns parts around or
 * inside out. The Builder's Write must come last, as it gives away the collected bytes.
 */
#include "app/RoomModel.h"

// Used as a header library: pictures are embedded as encoded bytes, so
// tinygltf needs no image codec and no file access of its own.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "app/UserFolder.h"
#include "catalogue/ProductMaterialInfo.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "core/Product.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using StandardConfigurator::Product;

namespace {

// The glTF codes for what a buffer view holds: vertex attributes, then triangle indices.
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr float kDegreesToRadians = 3.14159265358979f / 180;

// Decodes one sRGB channel, since glTF colour factors are linear: 0.5 becomes about 0.214. Small
// values take the straight part of the curve, and 0 and 1 stay as they are.
float ToLinear(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// The engine is left-handed; glTF is right-handed with the same +Y up: z is mirrored.
Vector3 Mirror(const Vector3& v) {
    return {v.x, v.y, -v.z};
}

// Mirroring z keeps a turn about z and reverses turns about x and y, so just those two parts
// change sign: a quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). The
// order is x, y, z, w, as glTF wants it.
std::vector<double> MirrorRotation(const Quaternion& q) {
    return {-q.x, -q.y, q.z, q.w};
}

// Determinant of the upper-left 3x3 part, so translation plays no role. Its sign tells whether the
// matrix mirrors: a scale of (-1, 1, 1) gives -1, a pure rotation 1.
float Determinant3(const Matrix4x4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

bool StartsWith(const std::vector<uint8_t>& bytes, const char* magic, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

// Collects one model in memory. The Add methods return the index of what they added, and glTF
// objects refer to each other by these indices, so entries may be appended but never removed or
// reordered.
class Builder {
public:
    explicit Builder(World& world) : _world(world) {
        _model.asset.version = "2.0";
        _model.asset.generator = RoomModel::kGenerator;
        // Buffer 0 and scene 0 must exist before anything is added: AddView and AddNode refer to
        // them by that fixed index.
        _model.buffers.emplace_back();
        _model.scenes.emplace_back();
        _model.defaultScene = 0;
    }

    // `renderers` as one mesh in the space of a node at `origin`; -1 when none has triangles.
    // A part that takes the product's material is named by it: the engine copies' names are stale.
    int AddMesh(const std::string& name, const std::vector<MeshRenderer*>& renderers, const Matrix4x4& origin,
                SkarvoProduct* owner = nullptr) {
        SkarvoMaterial* chosen = owner ? owner->GetHMaterial() : nullptr;
        tinygltf::Mesh mesh;
        mesh.name = name;
        // Vertices go from the part's own space to the world and from there into the node's space.
        // With the node at x = 3, a vertex at world x = 3.5 is stored as 0.5. The caller must give
        // AddNode the same position and rotation that `origin` was made from, or the offset is
        // applied wrongly.
        const Matrix4x4 toNode = origin.inverse();
        for (MeshRenderer* r : renderers) {
            const Mesh* m = r->mesh();
            if (!m || m->triangles.empty() || m->vertices.empty()) continue;
            // Just the parts marked with ProductMaterialInfo take the chosen material's name; the
            // others pass an empty name and fall back to their own material's.
            const bool takesChoice = chosen && r->gameObject()->GetComponent<ProductMaterialInfo>();
            mesh.primitives.push_back(Primitive(*m, toNode * r->transform()->localToWorldMatrix(), r->drawnMaterial(),
                                                takesChoice ? chosen->FullName() : std::string()));
        }
        // In tinygltf an index of -1 means no mesh, so a caller can store this result in a node as
        // it is.
        if (mesh.primitives.empty()) return -1;
        _model.meshes.push_back(std::move(mesh));
        return static_cast<int>(_model.meshes.size()) - 1;
    }

    // A node standing at `position`, turned by `rotation` (engine space).
    int AddNode(tinygltf::Node node, const Vector3& position, const Quaternion& rotation) {
        // Mirrors the placement here, so callers pass engine values and must not mirror them
        // first. Each node is also listed in scene 0, which makes all of them roots without a
        // parent.
        const Vector3 t = Mirror(position);
        node.translation = {t.x, t.y, t.z};
        node.rotation = MirrorRotation(rotation);
        _model.nodes.push_back(std::move(node));
        const int index = static_cast<int>(_model.nodes.size()) - 1;
        _model.scenes[0].nodes.push_back(index);
        return index;
    }

    void AddCamera(const Camera& camera) {
        tinygltf::Camera c;
        c.name = camera.gameObject()->name;
        if (camera.orthographic) {
            c.type = "orthographic";
            // glTF takes half the height and half the width of the view: a size of 5 at an aspect
            // of 1.6 gives ymag 5 and xmag 8.
            c.orthographic.ymag = camera.orthographicSize;
            c.orthographic.xmag = camera.orthographicSize * camera.aspect();
            c.orthographic.znear = camera.nearClipPlane;
            c.orthographic.zfar = camera.farClipPlane;
        } else {
            c.type = "perspective";
            // glTF wants the vertical angle in radians: 60 degrees become about 1.047.
            c.perspective.yfov = camera.fieldOfView * kDegreesToRadians;
            c.perspective.aspectRatio = camera.aspect();
            c.perspective.znear = camera.nearClipPlane;
            c.perspective.zfar = camera.farClipPlane;
        }
        _model.cameras.push_back(c);
        tinygltf::Node node;
        node.name = c.name;
        node.camera = static_cast<int>(_model.cameras.size()) - 1;
        // The engine's camera looks along +z; mirrored, that is the glTF camera's -z.
        AddNode(std::move(node), camera.transform()->position(), camera.transform()->rotation());
    }

    // Works once per Builder: the bytes are moved into the model's buffer, so nothing may be added
    // afterwards. The last two arguments of the tinygltf call ask for compact JSON and the binary
    // container.
    bool Write(std::vector<uint8_t>& glb, std::string& error) {
        _model.buffers[0].data = std::move(_bin);
        std::ostringstream out;
        tinygltf::TinyGLTF writer;
        if (!writer.WriteGltfSceneToStream(&_model, out, false, true)) {
            error = "the model could not be written";
            return false;
        }
        const std::string bytes = out.str();
        glb.assign(bytes.begin(), bytes.end());
        return true;
    }

private:
    // Appends bytes to the shared buffer and describes them as a view. `target` is one of the two
    // codes above, or 0 for a picture, which is neither vertices nor indices.
    int AddView(const void* data, size_t size, int target) {
        // Floats and 32-bit indices must start at a multiple of 4, and a picture can end anywhere:
        // after 10 bytes, two zeros follow and the next view starts at 12. The offset is therefore
        // read after the padding, and the padding is not counted in the view's length.
        while (_bin.size() % 4)
            _bin.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = _bin.size();
        view.byteLength = size;
        view.target = target;
        const auto* bytes = static_cast<const uint8_t*>(data);
        _bin.insert(_bin.end(), bytes, bytes + size);
        _model.bufferViews.push_back(view);
        return static_cast<int>(_model.bufferViews.size()) - 1;
    }

    int AddAccessor(const void* data, size_t count, int type, int componentType, size_t componentSize, int target,
                    std::vector<double> min = {}, std::vector<double> max = {}) {
        // Anything but VEC3 and VEC2 counts as a single component, which fits the scalar indices.
        // Four VEC3 floats make 4 * 3 * 4 = 48 bytes.
        const size_t components = type == TINYGLTF_TYPE_VEC3 ? 3 : type == TINYGLTF_TYPE_VEC2 ? 2 : 1;
        tinygltf::Accessor a;
        a.bufferView = AddView(data, count * components * componentSize, target);
        a.componentType = componentType;
        a.count = count;
        a.type = type;
        // Empty limits mean none were given. glTF demands them for positions, so that is the one
        // call that passes them.
        a.minValues = std::move(min);
        a.maxValues = std::move(max);
        _model.accessors.push_back(a);
        return static_cast<int>(_model.accessors.size()) - 1;
    }

    // Writes one part with its own vertices, indices and material. Needs at least one vertex,
    // which AddMesh has checked: without any, the limits below would keep their starting values of
    // 1e30 and -1e30.
    tinygltf::Primitive Primitive(const Mesh& m, const Matrix4x4& toNode, const Material* material,
                                  const std::string& materialName) {
        const size_t n = m.vertices.size();
        // Normals need the inverse transpose: under uneven scaling the plain matrix would tilt
        // them off the surface. Normals are used only when there is one for each vertex.
        const Matrix4x4 normalMatrix = toNode.inverse().transpose();
        const bool hasNormals = m.normals.size() == n;
        Vector2 scale{1, 1}, offset;
        if (material) {
            scale = material->mainTextureScale;
            offset = material->mainTextureOffset;
        }
        std::vector<float> positions, normals, uvs;
        positions.reserve(n * 3);
        normals.reserve(n * 3);
        uvs.reserve(n * 2);
        // The limits are taken from the mirrored positions, as they must describe the stored
        // numbers: engine z from 1 to 2 is stored as -2 to -1.
        std::vector<double> lo(3, 1e30), hi(3, -1e30);
        for (size_t i = 0; i < n; ++i) {
            const Vector3 p = Mirror(toNode.MultiplyPoint3x4(m.vertices[i]));
            Vector3 normal = hasNormals ? normalMatrix.MultiplyVector(m.normals[i]).normalized() : Vector3();
            // glTF requires normals of unit length, so a missing or vanishing one becomes straight
            // up instead of zero.
            if (normal.magnitude() < 0.5f) normal = Vector3(0, 1, 0);
            normal = Mirror(normal);
            for (int k = 0; k < 3; ++k) {
                positions.push_back(p[k]);
                normals.push_back(normal[k]);
                lo[k] = std::min(lo[k], static_cast<double>(p[k]));
                hi[k] = std::max(hi[k], static_cast<double>(p[k]));
            }
            // The engine's texture rows run bottom-up, glTF's top-down.
            const Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2();
            // The material's tiling is baked into the coordinates, so the glTF material needs no
            // texture transform. With v = 0.25, scale 2 and offset 0.1 the engine value is 0.6 and
            // the stored one 0.4. A vertex without coordinates counts as (0, 0).
            uvs.push_back(uv.x * scale.x + offset.x);
            uvs.push_back(1 - (uv.y * scale.y + offset.y));
        }
        // Both spaces face a triangle towards Cross(b - a, c - a) of its own corners; the mirror
        // turns that cross product around, so the corners swap, unless the part was mirrored already.
        std::vector<uint32_t> indices = m.triangles;
        // The triangle 0, 1, 2 becomes 0, 2, 1. With a part scaled by -1 along one axis the
        // determinant is negative and the order stays, because two mirrorings cancel out.
        if (Determinant3(toNode) > 0)
            for (size_t i = 0; i + 2 < indices.size(); i += 3)
                std::swap(indices[i + 1], indices[i + 2]);

        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.attributes["POSITION"] = AddAccessor(positions.data(), n, TINYGLTF_TYPE_VEC3,
                                                  TINYGLTF_COMPONENT_TYPE_FLOAT, 4, kArrayBuffer, lo, hi);
        prim.attributes["NORMAL"] =
            AddAccessor(normals.data(), n, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, 4, kArrayBuffer);
        prim.attributes["TEXCOORD_0"] =
            AddAccessor(uvs.data(), n, TINYGLTF_TYPE_VEC2, TINYGLTF_COMPONENT_TYPE_FLOAT, 4, kArrayBuffer);
        prim.indices = AddAccessor(indices.data(), indices.size(), TINYGLTF_TYPE_SCALAR,
                                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, 4, kElementArrayBuffer);
        prim.material = AddMaterial(material, materialName);
        return prim;
    }

    // Returns the index of a glTF material with this look, making it on first use. A null material
    // gets the engine's default look. `name` wins over the material's own name, but plays no part
    // in the lookup: a look met again keeps the name it was first stored with.
    int AddMaterial(const Material* m, const std::string& name) {
        static const Material plain;
        if (!m) m = &plain;
        Texture2D* texture = m->GetTexture("_MainTex");
        const Color c = m->color;
        const Color e = m->emission;
        // Renderers each have their own copy: equal looks share one glTF material.
        char key[512];
        // Holds what decides the look, with numbers rounded to four decimals and the texture told
        // apart by its address. Tiling is left out because Primitive has already put it into the
        // coordinates, so parts that differ just in tiling can share. A new property written to
        // the glTF material must be added here too, or different looks would be merged.
        std::snprintf(key, sizeof key, "%s|%p|%.4f %.4f %.4f %.4f|%.4f %.4f|%.4f %.4f %.4f|%d", m->shader.c_str(),
                      static_cast<const void*>(texture), c.r, c.g, c.b, c.a, m->smoothness, m->metallic, e.r, e.g, e.b,
                      m->doubleSided ? 1 : 0);
        auto found = _materials.find(key);
        if (found != _materials.end()) return found->second;

        tinygltf::Material out;
        out.name = !name.empty()      ? name
                   : !m->name.empty() ? m->name
                                      : "material " + std::to_string(_model.materials.size());
        // The colour channels are decoded to linear; alpha is a coverage, not a colour, and goes
        // in unchanged.
        out.pbrMetallicRoughness.baseColorFactor = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b), c.a};
        out.pbrMetallicRoughness.metallicFactor = std::clamp(m->metallic, 0.0f, 1.0f);
        // Roughness is the opposite of smoothness: 0.3 smooth is 0.7 rough. Clamped because glTF
        // allows factors from 0 to 1.
        out.pbrMetallicRoughness.roughnessFactor = std::clamp(1 - m->smoothness, 0.0f, 1.0f);
        if (e.r > 0 || e.g > 0 || e.b > 0)
            out.emissiveFactor = {std::min(1.0f, ToLinear(e.r)), std::min(1.0f, ToLinear(e.g)),
                                  std::min(1.0f, ToLinear(e.b))};
        out.doubleSided = m->doubleSided;
        if (m->isTransparent()) out.alphaMode = "BLEND";
        if (m->isUnlit()) {
            out.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
            // glTF wants each extension that occurs in the model listed at the top level as well.
            Uses("KHR_materials_unlit");
        }
        // AddTexture may return -1 for a picture without data; tinygltf reads that as no texture,
        // and the plain colour remains.
        if (texture) out.pbrMetallicRoughness.baseColorTexture.index = AddTexture(*texture);
        _model.materials.push_back(std::move(out));
        const int index = static_cast<int>(_model.materials.size()) - 1;
        _materials[key] = index;
        return index;
    }

    // Adds the picture once, with a sampler of its own, and returns its texture index, or -1 when
    // there are no bytes to embed.
    int AddTexture(Texture2D& texture) {
        auto found = _textures.find(&texture);
        if (found != _textures.end()) return found->second;
        int result = -1;
        std::string mime;
        std::vector<uint8_t> bytes = Encoded(texture, mime);
        if (!bytes.empty()) {
            tinygltf::Image image;
            image.name = texture.name;
            image.mimeType = mime;
            image.bufferView = AddView(bytes.data(), bytes.size(), 0);
            _model.images.push_back(image);
            tinygltf::Sampler sampler;
            sampler.wrapS = sampler.wrapT =
                texture.repeat ? TINYGLTF_TEXTURE_WRAP_REPEAT : TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
            sampler.magFilter = texture.filter ? TINYGLTF_TEXTURE_FILTER_LINEAR : TINYGLTF_TEXTURE_FILTER_NEAREST;
            // Without filtering the nearest pixel is used even if mipmaps exist; blending between
            // mipmap levels needs both settings.
            sampler.minFilter = !texture.filter   ? TINYGLTF_TEXTURE_FILTER_NEAREST
                                : texture.mipmaps ? TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR
                                                  : TINYGLTF_TEXTURE_FILTER_LINEAR;
            _model.samplers.push_back(sampler);
            tinygltf::Texture t;
            t.source = static_cast<int>(_model.images.size()) - 1;
            t.sampler = static_cast<int>(_model.samplers.size()) - 1;
            _model.textures.push_back(t);
            result = static_cast<int>(_model.textures.size()) - 1;
        }
        // A failure is remembered too, so a texture without data is not read and encoded again for
        // each material that uses it.
        _textures[&texture] = result;
        return result;
    }

    // A picture from a PNG or JPEG file goes in as it is; anything else (patterns,
    // pictures made by code) as PNG of its pixels.
    std::vector<uint8_t> Encoded(Texture2D& texture, std::string& mime) {
        std::vector<uint8_t> bytes;
        // The first bytes of the file decide its type, not its ending. A name with "..", a file
        // that cannot be read or one in another format goes on to the pixels below.
        if (!texture.file.empty() && texture.file.find("..") == std::string::npos &&
            ImageCodec::ReadFile(_world.assets().FullPath(texture.file), bytes)) {
            if (StartsWith(bytes, "\x89PNG", 4)) {
                mime = "image/png";
                return bytes;
            }
            if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) {
                mime = "image/jpeg";
                return bytes;
            }
        }
        const std::vector<uint8_t>& pixels = texture.pixels();
        // No bytes means no picture; AddTexture turns that into -1.
        if (texture.width() <= 0 || texture.height() <= 0 || pixels.empty()) return {};
        mime = "image/png";
        return ImageCodec::EncodePng(texture.width(), texture.height(), texture.channels(), pixels.data());
    }

    void Uses(const std::string& extension) {
        auto& used = _model.extensionsUsed;
        if (std::find(used.begin(), used.end(), extension) == used.end()) used.push_back(extension);
    }

    World& _world;
    tinygltf::Model _model;
    std::vector<unsigned char> _bin;
    // Index by look, so that equal materials are written once.
    std::map<std::string, int> _materials;
    // Index by address; the textures must stay alive while the Builder is in use.
    std::map<Texture2D*, int> _textures;
};

// The same list, in the same order, as the room dump's products.
std::vector<SkarvoProduct*> ActiveProducts() {
    std::vector<SkarvoProduct*> out;
    for (Product* p : Product::all)
        if (auto* s = dynamic_cast<SkarvoProduct*>(p); s && s->gameObject()->activeInHierarchy()) out.push_back(s);
    return out;
}

// The renderers the main camera would draw, by the product they belong to
// (null: the room itself).
std::map<Product*, std::vector<MeshRenderer*>> DrawnParts(World& world, uint32_t cullingMask) {
    std::map<Product*, std::vector<MeshRenderer*>> out;
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
        const int layer = r->gameObject()->layer;
        // The range is checked before the shift, as shifting a 32-bit value by 32 or more is
        // undefined. Layer 5 is drawn when bit 0x20 of the mask is set.
        if (layer < 0 || layer > 31 || !(cullingMask & (1u << layer))) continue;
        // Parts without a product above them collect under the null key, which Build reads as the
        // room.
        out[r->gameObject()->GetComponentInParent<Product>()].push_back(r);
    }
    return out;
}

tinygltf::Value Text(const std::string& s) {
    return tinygltf::Value(s);
}

}  // namespace

bool RoomModel::Build(World& world, const Options& options, std::vector<uint8_t>& glb, std::string& error) {
    const std::vector<SkarvoProduct*> products = ActiveProducts();
    if (products.empty()) {
        error = "the room holds no furniture";
        return false;
    }
    Camera* camera = Camera::main();
    // Without a main camera all 32 layers count as drawn, and the model gets no camera node.
    const uint32_t mask = camera ? camera->cullingMask : 0xFFFFFFFFu;
    Builder builder(world);
    std::map<Product*, std::vector<MeshRenderer*>> parts = DrawnParts(world, mask);
    for (size_t i = 0; i < products.size(); ++i) {
        SkarvoProduct* p = products[i];
        Transform* t = p->transform();
        // Unit scale on purpose: the node carries just position and rotation, so any scale of the
        // product ends up in the vertices.
        const Matrix4x4 origin = Matrix4x4::TRS(t->position(), t->rotation(), Vector3(1, 1, 1));
        tinygltf::Node node;
        node.name = p->key.Value();
        SkarvoMaterial* material = p->GetHMaterial();
        tinygltf::Value::Object extras;
        extras["name"] = Text(node.name);
        extras["itemNumber"] = Text(p->GetVarenr());
        extras["key"] = Text(p->GetKey());
        extras["material"] = Text(material ? material->GetKey() : "");
        // The place in ActiveProducts, counted from 0, which lets a reader match the node with the
        // room dump.
        extras["index"] = tinygltf::Value(static_cast<int>(i));
        node.extras = tinygltf::Value(extras);
        // A product with no drawn part gets an empty list here and so a mesh of -1. Its node is
        // still added, which keeps every active product in the model.
        node.mesh = builder.AddMesh(node.name, parts[p], origin, p);
        builder.AddNode(std::move(node), t->position(), t->rotation());
    }
    if (options.withRoom) {
        tinygltf::Node node;
        node.name = "Room";
        // The room's parts are stored in world coordinates, so its node stands at the origin
        // without a turn. Unlike a product, a room without triangles gets no node.
        node.mesh = builder.AddMesh(node.name, parts[nullptr], Matrix4x4::identity());
        if (node.mesh >= 0) builder.AddNode(std::move(node), Vector3(), Quaternion());
    }
    if (camera) builder.AddCamera(*camera);
    return builder.Write(glb, error);
}

bool RoomModel::Write(World& world, const std::string& path, const Options& options, std::string& error) {
    std::vector<uint8_t> glb;
    if (!Build(world, options, glb, error)) return false;
    // Beside the target, so the rename stays within one folder. Whatever was at `path` is
    // untouched until then, and both failures below try to remove the partial file.
    const std::string temp = path + ".part";
    if (!ImageCodec::WriteFile(temp, glb)) {
        std::remove(temp.c_str());
        error = "cannot write " + temp;
        return false;
    }
    // Renamed into place, so no half model is ever left at `path`.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot rename " + temp + " to " + path;
        return false;
    }
    return true;
}

std::string RoomModel::DefaultPath() {
    return UserFolder::FreeName(UserFolder::Find("DESKTOP", "Desktop"), "skarvo-room", ".glb");
}
