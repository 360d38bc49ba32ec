#pragma once
#include "platform/scene/Ref.h"
#include "platform/scene/World.h"

// The class-wide `instance` of a class that has one live object at a time:
// reads as empty once that object is destroyed and is forgotten when the
// world ends, so every world starts without one.
template <class T>
class ClassInstance {
public:
    static T* get() { return _instance.get(); }
    static void Set(T* object) {
        (void)_forgetOnReset;
        _instance = object;
    }
    // Forgets `object` only if it is the instance (a newer one stays).
    static void Forget(const T* object) {
        if (_instance.get() == object) _instance.Reset();
    }

private:
    static inline Ref<T> _instance;
    static inline const bool _forgetOnReset = (World::AddResetHook([] { _instance.Reset(); }), true);
};
