/*
 * Converts the basic field types between memory and JSON. Each FieldTypeOf specialisation builds
 * one shared Primitive on first use from a pair of lambdas, one reading and one writing, and
 * returns that same instance from then on. Fields arrive as untyped pointers, so the caller must
 * pair each field with the descriptor of its exact type. A reader answers false for a value of the
 * wrong shape, and Primitive turns that into the load error.
 */
#include "platform/scene/FieldType.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/scene/ContentLoader.h"

namespace {

// A number, or "Infinity" / "-Infinity" (JSON has no infinite numbers).
bool ReadFloat(const Json& v, float& out) {
    if (v.is_number()) {
        out = v.get<float>();
        return true;
    }
    // The match is exact and case-sensitive; any other text is refused.
    if (v == "Infinity" || v == "-Infinity") {
        out = v == "Infinity" ? INFINITY : -INFINITY;
        return true;
    }
    return false;
}

// The counterpart of ReadFloat. The JSON library would print an infinite number as null, which
// could not be read back.
Json WriteFloat(float f) {
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    return f;
}

// The caller's array must hold maxCount floats. Entries past the end of the JSON array keep their
// old values, and count is set only on success. After a failure the array may be partly filled,
// which is why callers read into a local one first.
bool ReadFloats(const Json& v, float* out, size_t minCount, size_t maxCount, size_t& count) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (!ReadFloat(v[i], out[i])) return false;
    count = v.size();
    return true;
}

// Positions follow the order of the names, not of the JSON members: {"y": 2, "x": 1} read with x,
// y gives 1, 2. Every name must be present; extra members are ignored.
bool ReadNamed(const Json& v, float* out, std::initializer_list<const char*> names) {
    if (!v.is_object()) return false;
    size_t i = 0;
    for (const char* n : names) {
        auto it = v.find(n);
        if (it == v.end() || !ReadFloat(*it, out[i++])) return false;
    }
    return true;
}

// Adapts a typed reader and writer to the untyped FieldType interface. Copy is plain assignment,
// so T must be assignable.
template <class T, class Loader, class Saver>
class Primitive final : public FieldType {
public:
    Primitive(const char* name, Loader load, Saver save) : _name(name), _load(load), _save(save) {}
    std::string Name() const override { return _name; }
    void Copy(void* dst, const void* src) const override { *static_cast<T*>(dst) = *static_cast<const T*>(src); }
    bool Load(void* field, const Json& value, LoadContext& ctx) const override {
        if (_load(*static_cast<T*>(field), value)) return true;
        ctx.Fail("expected " + _name + ", got " + value.dump());
        return false;
    }
    void Save(const void* field, Json& out) const override { _save(*static_cast<const T*>(field), out); }

private:
    // Doubles as the wording of load errors, as in "expected integer, got true".
    std::string _name;
    Loader _load;
    Saver _save;
};

// The type of a lambda cannot be written out, so this function lets the compiler deduce L and S
// while the caller names only T.
template <class T, class L, class S>
Primitive<T, L, S> MakePrimitive(const char* name, L load, S save) {
    return Primitive<T, L, S>(name, load, save);
}

}  // namespace

template <>
const FieldType& FieldTypeOf<bool>() {
    static auto t = MakePrimitive<bool>(
        "bool", [](bool& f, const Json& v) { if (!v.is_boolean()) return false; f = v.get<bool>(); return true; },
        [](const bool& f, Json& o) { o = f; });
    return t;
}

template <>
const FieldType& FieldTypeOf<int32_t>() {
    static auto t = MakePrimitive<int32_t>(
        "integer",
        [](int32_t& f, const Json& v) {
            // A number with a decimal point is refused even when whole, such as 3.0.
            if (!v.is_number_integer()) return false;
            // Reading into 64 bits first lets the range check see the real value: 3000000000 is
            // refused here instead of wrapping to a negative number.
            auto x = v.get<int64_t>();
            if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) return false;
            f = static_cast<int32_t>(x);
            return true;
        },
        [](const int32_t& f, Json& o) { o = f; });
    return t;
}

template <>
const FieldType& FieldTypeOf<uint32_t>() {
    static auto t = MakePrimitive<uint32_t>(
        "unsigned integer",
        [](uint32_t& f, const Json& v) {
            if (!v.is_number_integer()) return false;
            auto x = v.get<int64_t>();
            // -1 is the usual way of writing "all bits"
            if (x == -1) { f = 0xFFFFFFFFu; return true; }
            // The largest value, 4294967295, is accepted as well as -1, and it is the form the
            // writer produces.
            if (x < 0 || x > 0xFFFFFFFFll) return false;
            f = static_cast<uint32_t>(x);
            return true;
        },
        [](const uint32_t& f, Json& o) { o = f; });
    return t;
}

template <>
const FieldType& FieldTypeOf<float>() {
    static auto t = MakePrimitive<float>(
        "number",
        [](float& f, const Json& v) { return ReadFloat(v, f); },
        [](const float& f, Json& o) { o = WriteFloat(f); });
    return t;
}

template <>
const FieldType& FieldTypeOf<double>() {
    // Takes JSON numbers only; the text forms of infinity belong to the float reader.
    static auto t = MakePrimitive<double>(
        "number", [](double& f, const Json& v) { if (!v.is_number()) return false; f = v.get<double>(); return true; },
        [](const double& f, Json& o) { o = f; });
    return t;
}

template <>
const FieldType& FieldTypeOf<std::string>() {
    static auto t = MakePrimitive<std::string>(
        "text", [](std::string& f, const Json& v) { if (!v.is_string()) return false; f = v.get<std::string>(); return true; },
        [](const std::string& f, Json& o) { o = f; });
    return t;
}

template <>
const FieldType& FieldTypeOf<Vector2>() {
    static auto t = MakePrimitive<Vector2>(
        "2-vector [x, y]",
        [](Vector2& f, const Json& v) {
            float a[2]; size_t n;
            // The array form is tried first, then the object form. A failed first attempt does no
            // harm, because a successful second one overwrites both entries.
            if (ReadFloats(v, a, 2, 2, n) || ReadNamed(v, a, {"x", "y"})) { f = {a[0], a[1]}; return true; }
            return false;
        },
        [](const Vector2& f, Json& o) { o = Json::array({WriteFloat(f.x), WriteFloat(f.y)}); });
    return t;
}

template <>
const FieldType& FieldTypeOf<Vector3>() {
    static auto t = MakePrimitive<Vector3>(
        "3-vector [x, y, z]",
        [](Vector3& f, const Json& v) {
            float a[3]; size_t n;
            // Both [1, 2, 3] and {"x": 1, "y": 2, "z": 3} load; saving always produces the array.
            if (ReadFloats(v, a, 3, 3, n) || ReadNamed(v, a, {"x", "y", "z"})) { f = {a[0], a[1], a[2]}; return true; }
            return false;
        },
        [](const Vector3& f, Json& o) { o = Json::array({WriteFloat(f.x), WriteFloat(f.y), WriteFloat(f.z)}); });
    return t;
}

template <>
const FieldType& FieldTypeOf<Vector4>() {
    static auto t = MakePrimitive<Vector4>(
        "4-vector [x, y, z, w]",
        [](Vector4& f, const Json& v) {
            float a[4]; size_t n;
            if (ReadFloats(v, a, 4, 4, n)) { f = {a[0], a[1], a[2], a[3]}; return true; }
            return false;
        },
        [](const Vector4& f, Json& o) { o = Json::array({f.x, f.y, f.z, f.w}); });
    return t;
}

template <>
const FieldType& FieldTypeOf<Quaternion>() {
    static auto t = MakePrimitive<Quaternion>(
        "rotation [x, y, z] in degrees or [x, y, z, w]",
        [](Quaternion& f, const Json& v) {
            float a[4]; size_t n;
            if (!ReadFloats(v, a, 3, 4, n)) return false;
            // The entry count picks the meaning: three are Euler angles, four are quaternion
            // components, scaled to unit length so that [0, 0, 0, 2] becomes [0, 0, 0, 1]. Saving
            // writes the three angles.
            f = n == 3 ? Quaternion::Euler(a[0], a[1], a[2]) : Quaternion(a[0], a[1], a[2], a[3]).normalized();
            return true;
        },
        [](const Quaternion& f, Json& o) { Vector3 e = f.eulerAngles(); o = Json::array({e.x, e.y, e.z}); });
    return t;
}

template <>
const FieldType& FieldTypeOf<Color>() {
    static auto t = MakePrimitive<Color>(
        "colour [r, g, b, a] or \"#RRGGBB\"",
        [](Color& f, const Json& v) {
            if (v.is_string()) return Color::TryParseHtml(v.get<std::string>().c_str(), f);
            // Alpha is preset to 1 and stays so when only three entries are given: [1, 0, 0] loads
            // as opaque red.
            float a[4] = {0, 0, 0, 1}; size_t n;
            if (!ReadFloats(v, a, 3, 4, n)) return false;
            f = {a[0], a[1], a[2], a[3]};
            return true;
        },
        [](const Color& f, Json& o) { o = Json::array({f.r, f.g, f.b, f.a}); });
    return t;
}

template <>
const FieldType& FieldTypeOf<Rect>() {
    static auto t = MakePrimitive<Rect>(
        "rectangle [x, y, width, height]",
        [](Rect& f, const Json& v) {
            float a[4]; size_t n;
            if (ReadFloats(v, a, 4, 4, n) || ReadNamed(v, a, {"x", "y", "width", "height"})) {
                f = {a[0], a[1], a[2], a[3]};
                return true;
            }
            return false;
        },
        [](const Rect& f, Json& o) { o = Json::array({f.x, f.y, f.width, f.height}); });
    return t;
}

template <>
const FieldType& FieldTypeOf<Bounds>() {
    static auto t = MakePrimitive<Bounds>(
        "box {\"center\": [x, y, z], \"size\": [x, y, z]}",
        [](Bounds& f, const Json& v) {
            if (!v.is_object()) return false;
            // Both members are optional and default to zero, so {} gives an empty box at the
            // origin.
            float c[3] = {0, 0, 0}, s[3] = {0, 0, 0}; size_t n;
            auto ci = v.find("center");
            if (ci != v.end() && !ReadFloats(*ci, c, 3, 3, n)) return false;
            auto si = v.find("size");
            auto ei = v.find("extents");
            // "size" wins when both are present, and a malformed "size" fails without trying
            // "extents". Extents are half sizes, hence the doubling: [1, 2, 3] becomes a size of
            // [2, 4, 6].
            if (si != v.end()) {
                if (!ReadFloats(*si, s, 3, 3, n)) return false;
            } else if (ei != v.end()) {
                if (!ReadFloats(*ei, s, 3, 3, n)) return false;
                for (float& x : s) x *= 2;
            }
            f = Bounds({c[0], c[1], c[2]}, {s[0], s[1], s[2]});
            return true;
        },
        [](const Bounds& f, Json& o) {
            // Saving always uses "size", even for a box that was loaded from "extents".
            Vector3 s = f.size();
            o = Json{{"center", {f.center.x, f.center.y, f.center.z}}, {"size", {s.x, s.y, s.z}}};
        });
    return t;
}
