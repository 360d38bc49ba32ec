/*
 * Lets one Reflect function describe a type to different visitors. Field pairs the member's
 * address with its FieldType and hands both to OnField; Method wraps a member function in a
 * uniform callable together with its argument kind. A visitor overrides the protected hooks to
 * decide what happens with each.
 */
#pragma once
#include <string>

#include "platform/scene/CallArg.h"
#include "platform/scene/FieldType.h"

// Visitor over the authored fields and event-callable methods of an object
// or record. Reflect(Reflector&) members call Field and Method in order.
class Reflector {
public:
    virtual ~Reflector() = default;

    template <class T>
    void Field(const char* name, T& value) {
        OnField(name, &value, FieldTypeOf<T>());
    }

    template <class C>
    void Method(const char* name, void (C::*fn)()) {
        // Visitors that only handle fields leave WantsMethods false and skip building the
        // callable.
        if (!WantsMethods()) return;
        // The static_cast needs C to derive from Object, and the object passed at call time must
        // really be a C.
        OnMethod(MethodInfo{name, CallArg::Kind::None, [fn](Object* o, const CallArg&) { (static_cast<C*>(o)->*fn)(); }});
    }
    // Overload resolution on the parameter type picks the kind, so a method taking a bool reads
    // only a.b.
    template <class C>
    void Method(const char* name, void (C::*fn)(bool)) {
        if (!WantsMethods()) return;
        OnMethod(MethodInfo{name, CallArg::Kind::Bool, [fn](Object* o, const CallArg& a) { (static_cast<C*>(o)->*fn)(a.b); }});
    }
    template <class C>
    void Method(const char* name, void (C::*fn)(int32_t)) {
        if (!WantsMethods()) return;
        OnMethod(MethodInfo{name, CallArg::Kind::Int, [fn](Object* o, const CallArg& a) { (static_cast<C*>(o)->*fn)(a.i); }});
    }
    template <class C>
    void Method(const char* name, void (C::*fn)(float)) {
        if (!WantsMethods()) return;
        OnMethod(MethodInfo{name, CallArg::Kind::Float, [fn](Object* o, const CallArg& a) { (static_cast<C*>(o)->*fn)(a.f); }});
    }
    template <class C>
    void Method(const char* name, void (C::*fn)(const std::string&)) {
        if (!WantsMethods()) return;
        OnMethod(MethodInfo{name, CallArg::Kind::String, [fn](Object* o, const CallArg& a) { (static_cast<C*>(o)->*fn)(a.s); }});
    }

protected:
    virtual void OnField(const char* name, void* address, const FieldType& type) = 0;
    virtual bool WantsMethods() const { return false; }
    virtual void OnMethod(const MethodInfo& method) {}
};
