/*
 * Shows a picture from one of three sources, tried in a fixed order: run-time pixels, the texture
 * asset, then the file path. The size getters and Fill follow the same order, so a change to one
 * must be made in the others or the reported size will not match what is drawn.
 */
#include "platform/ui/UITexture.h"

#include "platform/render/Texture2D.h"
#include "platform/render/UIDrawList.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(UITexture)

void UITexture::Reflect(Reflector& r) {
    UIWidget::Reflect(r);
    r.Field("mainTexture", mainTexture);
    r.Field("texturePath", texturePath);
    r.Field("uvRect", uvRect);
}

void UITexture::SetImage(std::shared_ptr<const UIImage> image) { _image = std::move(image); }

void UITexture::SetTexture(Texture2D* texture) {
    // Run-time pixels take precedence, so they must go for the asset to show.
    _image.reset();
    mainTexture = texture;
}

void UITexture::SetPixels(int width, int height, int channels, std::vector<uint8_t> pixels) {
    // A fresh image is built on each call, so holders of the earlier shared one keep it unchanged.
    auto img = std::make_shared<UIImage>();
    img->width = width;
    img->height = height;
    img->channels = channels;
    img->pixels = std::move(pixels);
    _image = std::move(img);
}

std::string UITexture::fullTexturePath() const {
    if (texturePath.empty() || texturePath[0] == '/') return texturePath;
    // Without a world there is no content folder to resolve against, and the relative path is
    // returned as it is.
    World* world = World::CurrentOrNull();
    return world ? world->assets().FullPath(texturePath) : texturePath;
}

// Remembers the size per texturePath, failures included, so asking for the size repeatedly does
// not reopen the file until the path changes.
void UITexture::ReadFileSize() const {
    if (_sizeOf == texturePath) return;
    _sizeOf = texturePath;
    _fileWidth = _fileHeight = 0;
    if (!texturePath.empty() && !UIImage::ReadSize(fullTexturePath(), _fileWidth, _fileHeight))
        _fileWidth = _fileHeight = 0;
}

int UITexture::textureWidth() const {
    if (_image) return _image->width;
    if (Texture2D* t = mainTexture.get()) return t->width();
    ReadFileSize();
    return _fileWidth;
}

int UITexture::textureHeight() const {
    if (_image) return _image->height;
    if (Texture2D* t = mainTexture.get()) return t->height();
    ReadFileSize();
    return _fileHeight;
}

void UITexture::MakePixelPerfect() {
    int w = textureWidth(), h = textureHeight();
    // An unknown size leaves the widget's dimensions alone.
    if (w > 0 && h > 0) SetDimensions(w, h);
}

void UITexture::Fill(UIDrawList& list, const UIDrawState& state) {
    int tex = -1;
    if (_image)
        tex = list.TextureForImage(_image);
    else if (Texture2D* t = mainTexture.get())
        tex = list.TextureForAsset(t);
    else if (!texturePath.empty())
        tex = list.TextureForFile(fullTexturePath());
    // Still -1 when no source is set.
    if (tex < 0) return;
    Color c = color;
    c.a = state.alpha;
    list.AddQuad(state, UIDrawList::Kind::Image, worldRect(), uvRect, tex, c);
}
