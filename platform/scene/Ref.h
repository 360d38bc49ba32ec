#pragma once
#include <type_traits>

#include "platform/scene/Object.h"

// Weak handle to an object the world owns. Reads as empty once the target is
// destroyed, everywhere at once. T may be an interface implemented by an Object.
template <class T>
class Ref {
public:
    using element_type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* ptr) { Reset(ptr); }
    Ref(const Ref& o) : _ptr(o._ptr), _life(o._life) {
        if (_life) _life->Retain();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) { Reset(o.get()); }
    Ref& operator=(const Ref& o) {
        if (this != &o) {
            if (o._life) o._life->Retain();
            if (_life) _life->Release();
            _ptr = o._ptr;
            _life = o._life;
        }
        return *this;
    }
    ~Ref() {
        if (_life) _life->Release();
    }

    T* get() const { return (_life && _life->alive()) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The raw pointer even when destroyed: only for identity comparisons.
    T* raw() const { return _ptr; }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    void Reset(T* ptr = nullptr) {
        LifeToken* life = nullptr;
        if (ptr) {
            const Object* obj;
            if constexpr (std::is_base_of_v<Object, T>)
                obj = ptr;
            else
                obj = dynamic_cast<const Object*>(ptr);
            if (obj) life = obj->lifeToken();
        }
        if (life) life->Retain();
        if (_life) _life->Release();
        _ptr = life ? ptr : nullptr;
        _life = life;
    }

private:
    T* _ptr = nullptr;
    LifeToken* _life = nullptr;
};
