/*
 * Uploads pixel arrays into OpenGL texture objects and frees them again. The constructor taking a
 * Texture2D forwards its size, pixels and sampling flags to the second one; the other two upload
 * raw channels or a single colour with fixed sampling. Each constructor needs a current context
 * and leaves its texture bound to GL_TEXTURE_2D.
 */
#include "platform/render/GLTexture.h"

#include <algorithm>

#include "platform/render/GLHeaders.h"
#include "platform/render/Texture2D.h"

#if SKARVO_HAS_GL

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif

GLTexture::GLTexture(Texture2D& texture, std::shared_ptr<bool> contextAlive, float maxAnisotropy)
    : GLTexture(texture.width(), texture.height(), texture.format() == TextureFormat::RGB24, texture.pixels().data(),
                Sampling{texture.linear, texture.repeat, texture.mipmaps, texture.filter}, std::move(contextAlive),
                maxAnisotropy) {
}

GLTexture::GLTexture(int width, int height, bool rgb, const unsigned char* pixels, const Sampling& s,
                     std::shared_ptr<bool> contextAlive, float maxAnisotropy)
    : _alive(std::move(contextAlive)) {
    // Colour pictures get an sRGB internal format, so the sampler returns linear light; alpha is
    // never curved. Data pictures come back as stored.
    GLint internal = s.linear ? (rgb ? GL_RGB8 : GL_RGBA8) : (rgb ? GL_SRGB8 : GL_SRGB8_ALPHA8);
    glGenTextures(1, &_id);
    glBindTexture(GL_TEXTURE_2D, _id);
    // Rows are tightly packed. A 3-pixel RGB row takes 9 bytes, and the default alignment of 4
    // would step 12 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, rgb ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    GLint wrap = s.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (s.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    // A mipmap filter on a texture without mipmaps would make it incomplete, so the choice follows
    // both flags.
    GLint minFilter = s.filter ? (s.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                               : (s.mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.filter ? GL_LINEAR : GL_NEAREST);
    // Capped at 8: a limit of 16 gives 8, a limit of 4 stays 4.
    if (maxAnisotropy > 1 && s.filter && s.mipmaps)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(8.0f, maxAnisotropy));
}

GLTexture::GLTexture(int width, int height, int channels, const unsigned char* pixels,
                     std::shared_ptr<bool> contextAlive)
    : _alive(std::move(contextAlive)) {
    glGenTextures(1, &_id);
    glBindTexture(GL_TEXTURE_2D, _id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Any count other than 1 is read as four bytes per pixel.
    bool single = channels == 1;
    glTexImage2D(GL_TEXTURE_2D, 0, single ? GL_R8 : GL_RGBA8, width, height, 0, single ? GL_RED : GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
    // The default minifying filter expects mipmaps, and only level 0 exists here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLTexture::GLTexture(const unsigned char rgba[4], std::shared_ptr<bool> contextAlive)
    : _alive(std::move(contextAlive)) {
    glGenTextures(1, &_id);
    glBindTexture(GL_TEXTURE_2D, _id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GLTexture::~GLTexture() {
    // Once the shared flag is false the context and its ids are gone, so no GL call may be made.
    if (_alive && *_alive) glDeleteTextures(1, &_id);
}

#endif
