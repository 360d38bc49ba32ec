/*
 * Builds one frame's list of quads and the table of textures they point into. The three TextureFor
 * methods turn a file, a kit image or a texture asset into a table index by way of a prefixed
 * string key, so repeated use shares one entry; AddQuad stores that index in the quad.
 */
#include "platform/render/UIDrawList.h"

#include "platform/render/Texture2D.h"

int UIDrawList::TextureForFile(const std::string& path) {
    std::string key = "file:" + path;
    if (auto it = _textureIndex.find(key); it != _textureIndex.end()) return it->second;
    textures.push_back({key, path, nullptr});
    return _textureIndex[key] = static_cast<int>(textures.size()) - 1;
}

int UIDrawList::TextureForImage(const std::shared_ptr<const UIImage>& image) {
    if (!image) return -1;
    std::string key = "image:" + std::to_string(image->id());
    if (auto it = _textureIndex.find(key); it != _textureIndex.end()) return it->second;
    textures.push_back({key, "", image});
    return _textureIndex[key] = static_cast<int>(textures.size()) - 1;
}

int UIDrawList::TextureForAsset(Texture2D* texture) {
    if (!texture) return -1;
    std::string key = "texture:" + std::to_string(texture->GetInstanceID());
    if (auto it = _textureIndex.find(key); it != _textureIndex.end()) return it->second;
    Texture t;
    t.key = key;
    t.texture = texture;
    textures.push_back(t);
    return _textureIndex[key] = static_cast<int>(textures.size()) - 1;
}

void UIDrawList::AddQuad(const UIDrawState& state, Kind kind, const Rect& rect, const Rect& uv, int texture,
                         const Color& color) {
    // A quad that overlaps the clip only in part keeps its full rect and uv and carries the clip
    // along, so cutting is left to the renderer.
    if (state.clipped && !state.clip.Overlaps(rect)) return;
    Quad q;
    q.kind = kind;
    q.rect = rect;
    q.uv = uv;
    q.texture = texture;
    q.color = color;
    q.clipped = state.clipped;
    q.clip = state.clip;
    quads.push_back(q);
}
