#pragma once
// OpenGL 3.3 core on the desktop, OpenGL ES 3 / WebGL2 in the web build. The
// backend uses only the common subset of both.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define SKARVO_HAS_GL 1
#define SKARVO_GLES 1
#elif __has_include(<GL/gl.h>) && __has_include(<GL/glext.h>)
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#define SKARVO_HAS_GL 1
#define SKARVO_GLES 0
#else
#define SKARVO_HAS_GL 0
#endif
