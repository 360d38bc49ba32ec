#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/DrawList.h"

class Material;
class Texture2D;

// FNV-1a over the bytes of plain values: tells whether what a frame or a pass
// would draw changed since the last time.
class Digest64 {
public:
    template <class T>
    void Add(const T& value) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i)
            _h = (_h ^ p[i]) * 1099511628211ull;
    }
    void Add(const std::string& s);
    void Add(const Color& c);
    void Add(const Vector2& v);
    void Add(const Vector3& v);
    void Add(const Rect& r);
    void Add(const Matrix4x4& m);
    void AddTexture(const Texture2D* t);
    void AddMaterial(const Material* m);
    void AddItems(const std::vector<DrawList::Item>& items);
    uint64_t value() const { return _h; }

private:
    uint64_t _h = 1469598103934665603ull;
};
