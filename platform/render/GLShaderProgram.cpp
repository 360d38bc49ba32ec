/*
 * Turns a pair of GLSL sources into a linked program and sends uniform values to it. Building
 * compiles and links first and swaps the result in only on success; the setters then find each
 * uniform through a by-name cache filled on first use. The glUniform calls write to whichever
 * program is current, so Use has to come before the setters.
 */
#include "platform/render/GLShaderProgram.h"

#include "platform/render/GLHeaders.h"

#if SKARVO_HAS_GL

namespace {
GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GLShaderProgram::~GLShaderProgram() {
    if (_program) glDeleteProgram(_program);
}

std::string GLShaderProgram::Header() {
#if SKARVO_GLES
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n";
#else
    return "#version 330 core\n";
#endif
}

// On failure the previous program and its cached locations stay in place and usable.
bool GLShaderProgram::Build(const std::string& vertex, const std::string& fragment, std::string& error) {
    std::string header = Header();
    GLuint vs = Compile(GL_VERTEX_SHADER, header + vertex, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go away with the program, so neither
    // outcome below has to release them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(program);
        return false;
    }
    if (_program) glDeleteProgram(_program);
    _program = program;
    // Locations belong to one linked program; those of the old one could address different
    // uniforms in the new one.
    _locations.clear();
    return true;
}

void GLShaderProgram::Use() const { glUseProgram(_program); }

// A name that is not an active uniform gives -1, which is cached too; GL ignores writes to -1, so
// setting it does nothing.
int GLShaderProgram::Location(const char* name) {
    auto it = _locations.find(name);
    if (it != _locations.end()) return it->second;
    int loc = glGetUniformLocation(_program, name);
    _locations.emplace(name, loc);
    return loc;
}

void GLShaderProgram::Set(const char* name, int v) { glUniform1i(Location(name), v); }
void GLShaderProgram::Set(const char* name, float v) { glUniform1f(Location(name), v); }
void GLShaderProgram::Set(const char* name, float x, float y) { glUniform2f(Location(name), x, y); }
void GLShaderProgram::Set(const char* name, const Vector3& v) { glUniform3f(Location(name), v.x, v.y, v.z); }
void GLShaderProgram::Set(const char* name, float x, float y, float z, float w) {
    glUniform4f(Location(name), x, y, z, w);
}
// GL_FALSE makes GL read the 16 floats column by column.
void GLShaderProgram::Set(const char* name, const Matrix4x4& m) {
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, m.m);
}
void GLShaderProgram::SetMatrix3(const char* name, const float* m9) {
    glUniformMatrix3fv(Location(name), 1, GL_FALSE, m9);
}
// The count is in vec4s, so 16 entries need 64 floats.
void GLShaderProgram::SetArray4(const char* name, const float* values, int count) {
    glUniform4fv(Location(name), count, values);
}

#endif
