#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/render/UIDrawState.h"
#include "platform/render/UIImage.h"

class Texture2D;

// Everything the widgets of the current world draw this frame, back to front,
// as plain data for a renderer: screen-pixel quads (origin bottom-left, y up)
// with a texture, a uv rectangle, a colour whose alpha already includes every
// panel and parent alpha, and an optional clip rectangle (draw only inside
// it). Texts arrive as glyph quads on font-atlas pages (1-channel coverage:
// draw the quad colour with the page as its alpha); other textured quads
// multiply the texture by the colour; solid quads are the colour alone.
//
// uv is in picture terms, whatever the storage order: u from 0 at the left
// edge of the picture to 1 at the right, v from 0 at its top to 1 at its
// bottom; (uv.x, uv.y) belongs at the quad's top-left corner and
// (uv.xMax(), uv.yMax()) at its bottom-right one.
class UIDrawList {
public:
    enum class Kind { Solid, Image, Glyph };

    // A texture is an image file, pixels of the kit (rows top first), or a
    // texture asset (rows bottom first); each has a version to watch for changes.
    struct Texture {
        std::string key;                       // "file:<path>", "image:<id>" or "texture:<instance id>"
        std::string path;                      // for files
        std::shared_ptr<const UIImage> image;  // for the kit's pixels
        Texture2D* texture = nullptr;          // for texture assets (valid while the asset lives)
    };
    struct Quad {
        Kind kind = Kind::Solid;
        Rect rect;
        Rect uv{0, 0, 1, 1};
        int texture = -1;  // index into textures; -1 for a solid colour
        Color color;
        bool clipped = false;
        Rect clip;
    };
    // One label's text, for renderers that prefer their own text drawing and for tests.
    struct Text {
        std::string text;  // markup removed, lines joined with '\n'
        Rect rect;
        int fontSize = 0;
        Color color;
        int firstQuad = 0;
        int quadCount = 0;
    };

    std::vector<Texture> textures;
    std::vector<Quad> quads;
    std::vector<Text> texts;

    int TextureForFile(const std::string& path);
    int TextureForImage(const std::shared_ptr<const UIImage>& image);
    int TextureForAsset(Texture2D* texture);
    // Adds a quad unless the clip area hides it completely.
    void AddQuad(const UIDrawState& state, Kind kind, const Rect& rect, const Rect& uv, int texture, const Color& color);

private:
    std::unordered_map<std::string, int> _textureIndex;
};
