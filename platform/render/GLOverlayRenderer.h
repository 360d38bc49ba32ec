#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderStats.h"

class GLShaderProgram;
class GLTexture;
class Texture2D;
class UIDrawList;

// Draws the widget kit's quads into the bound framebuffer with a pixel
// projection and alpha blending, batching runs that share a texture and clip
// rectangle. Keeps the kit's pictures and font pages as textures, uploading
// again when their version changes and dropping the ones no longer drawn.
class GLOverlayRenderer {
public:
    using AssetTexture = std::function<unsigned(Texture2D*)>;

    explicit GLOverlayRenderer(std::shared_ptr<bool> contextAlive);
    ~GLOverlayRenderer();
    bool Init(std::string& error);

    // `originY`: the output row at the bottom of the bound buffer, which may hold a band of the output only.
    void Draw(const UIDrawList& list, int width, int height, unsigned whiteTexture, const AssetTexture& assetTexture,
              RenderStats& stats, int originY = 0);

private:
    struct Entry {
        std::unique_ptr<GLTexture> texture;
        unsigned version = 0;
        bool alphaOnly = false;
        bool failed = false;
        long lastUsed = 0;
    };
    // Texture id, whether it holds coverage only, and whether its rows run bottom-up.
    struct Binding {
        unsigned id = 0;
        bool alphaOnly = false;
        bool bottomUp = false;
    };
    Binding Resolve(const UIDrawList& list, int index, unsigned whiteTexture, const AssetTexture& assetTexture);
    void Flush(int first, int count);

    std::shared_ptr<bool> _alive;
    std::unique_ptr<GLShaderProgram> _program;
    unsigned _vao = 0, _vbo = 0;
    std::vector<float> _vertices;
    std::unordered_map<std::string, Entry> _textures;
    long _frame = 0;
};
