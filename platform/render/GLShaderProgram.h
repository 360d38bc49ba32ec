#pragma once
#include <string>
#include <unordered_map>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector3.h"

// A linked vertex + fragment program with cached uniform locations. Sources
// are written without a #version line; the right header is put in front.
class GLShaderProgram {
public:
    GLShaderProgram() = default;
    ~GLShaderProgram();
    GLShaderProgram(const GLShaderProgram&) = delete;
    GLShaderProgram& operator=(const GLShaderProgram&) = delete;

    // False with the compiler's log in `error`.
    bool Build(const std::string& vertex, const std::string& fragment, std::string& error);
    bool valid() const { return _program != 0; }
    void Use() const;

    int Location(const char* name);
    void Set(const char* name, int v);
    void Set(const char* name, float v);
    void Set(const char* name, float x, float y);
    void Set(const char* name, const Vector3& v);
    void Set(const char* name, float x, float y, float z, float w);
    void Set(const char* name, const Color& c) { Set(name, c.r, c.g, c.b, c.a); }
    void Set(const char* name, const Matrix4x4& m);
    void SetMatrix3(const char* name, const float* m9);
    void SetArray4(const char* name, const float* values, int count);

    // "#version 330 core" or "#version 300 es" plus precision lines.
    static std::string Header();

private:
    unsigned _program = 0;
    std::unordered_map<std::string, int> _locations;
};
