/*
 * Allocates the GL objects behind one render target in the layout its kind asks for, and frees
 * them again. Create first drops what the object held, then builds and attaches the buffers and
 * asks the driver whether the set is complete; a failure leaves no GL objects behind. The shared
 * alive flag decides whether destruction still talks to GL. Create and Release need the owning
 * context to be current.
 */
#include "platform/render/GLFramebuffer.h"

#include "platform/render/GLHeaders.h"

#if SKARVO_HAS_GL

// Once the context is gone its object names mean nothing, so no GL call is made for them.
GLFramebuffer::~GLFramebuffer() {
    if (_alive && *_alive) Release();
}

void GLFramebuffer::Release() {
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_colorRb) glDeleteRenderbuffers(1, &_colorRb);
    if (_depthRb) glDeleteRenderbuffers(1, &_depthRb);
    if (_colorTex) glDeleteTextures(1, &_colorTex);
    if (_depthTex) glDeleteTextures(1, &_depthTex);
    // Zeroed names make a second Release harmless, make Matches fail, and stop texture() from
    // returning a stale colour name after a change of kind.
    _fbo = _colorRb = _depthRb = _colorTex = _depthTex = 0;
}

bool GLFramebuffer::Create(Kind kind, int width, int height, int samples, bool depth, std::string& error) {
    Release();
    _kind = kind;
    _width = width;
    _height = height;
    // Anything below 1 is stored as 1, so Matches has to be asked with 1, not 0, for a buffer
    // without multisampling.
    _samples = samples < 1 ? 1 : samples;
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    if (kind == Kind::ColorDepth) {
        glGenRenderbuffers(1, &_colorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, _colorRb);
        // A count of 0 requests ordinary single-sampled storage. Colour and depth must use the
        // same count, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples > 1 ? _samples : 0, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorRb);
        glGenRenderbuffers(1, &_depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples > 1 ? _samples : 0, GL_DEPTH_COMPONENT24, width,
                                         height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRb);
    } else if (kind == Kind::ColorTexture || kind == Kind::NormalDepth || kind == Kind::MaskTexture) {
        glGenTextures(1, &_colorTex);
        glBindTexture(GL_TEXTURE_2D, _colorTex);
        if (kind == Kind::MaskTexture)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Only level 0 exists. The default minifying filter expects mipmaps and would leave the
        // texture incomplete for sampling.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTex, 0);
        if (kind == Kind::NormalDepth) {
            glGenTextures(1, &_depthTex);
            glBindTexture(GL_TEXTURE_2D, _depthTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                         nullptr);
            // Nearest, because blending depths across an edge would give a depth that lies on
            // neither surface.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _depthTex, 0);
        } else if (depth) {
            // A renderbuffer is enough here: this depth serves the depth test while drawing and
            // cannot be sampled.
            glGenRenderbuffers(1, &_depthRb);
            glBindRenderbuffer(GL_RENDERBUFFER, _depthRb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRb);
        }
    } else {
        // 16 bits span a room's depth in fractions of a millimetre, at half the memory of 24.
        glGenTextures(1, &_depthTex);
        glBindTexture(GL_TEXTURE_2D, _depthTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a shadow sampler returns how far "reference <= stored depth" holds
        // instead of the depth itself; the linear filter lets the results of neighbouring texels
        // be blended.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _depthTex, 0);
        GLenum none = GL_NONE;
        // There is no colour attachment, so drawing to and reading from colour are switched off;
        // desktop GL may otherwise call the framebuffer incomplete.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    // The check applies to the bound framebuffer, so it comes before the unbinding. Framebuffer 0
    // is bound on return, and callers must bind fbo() themselves.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "framebuffer incomplete (status " + std::to_string(status) + ")";
        Release();
        return false;
    }
    return true;
}

#endif
