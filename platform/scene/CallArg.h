#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/scene/Ref.h"

// The argument of a call made by an authored event: none, a value written in
// the content, or the event's own argument.
struct CallArg {
    enum class Kind { None, Bool, Int, Float, String, Object };
    Kind kind = Kind::None;
    bool b = false;
    int32_t i = 0;
    float f = 0;
    std::string s;
    Ref<Object> o;

    static CallArg Of(bool v) { CallArg a; a.kind = Kind::Bool; a.b = v; return a; }
    static CallArg Of(int32_t v) { CallArg a; a.kind = Kind::Int; a.i = v; return a; }
    static CallArg Of(float v) { CallArg a; a.kind = Kind::Float; a.f = v; return a; }
    static CallArg Of(const std::string& v) { CallArg a; a.kind = Kind::String; a.s = v; return a; }
    static CallArg Of(Object* v) { CallArg a; a.kind = Kind::Object; a.o = v; return a; }
};

// A method that authored events may call, as listed by Reflect.
struct MethodInfo {
    std::string name;
    CallArg::Kind argKind = CallArg::Kind::None;
    std::function<void(Object* target, const CallArg& arg)> invoke;
};
