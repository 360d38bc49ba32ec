#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/CallArg.h"
#include "platform/scene/FieldType.h"

// One authored call of an event: a target object, a method it lists in its
// Reflect, and either a fixed argument or the event's own argument.
struct PersistentCall {
    Ref<Object> target;
    std::string method;
    CallArg arg;
    bool useEventArg = false;
    MethodInfo resolved;
};

// Untyped part of an authored event: the persistent calls.
class EventBase {
public:
    std::vector<PersistentCall> persistentCalls;

    // The method `name` ("Method" or "Type.Method") on `target` or, for a game
    // object, on its first component that lists it. Null when there is none.
    static const MethodInfo* FindMethod(Object*& target, const std::string& name);

    bool LoadCalls(const Json& value, LoadContext& ctx);
    void SaveCalls(Json& out) const;
    void RemapCalls(const CloneMap& map);

protected:
    void InvokePersistent(const CallArg* eventArg) const;
};

// An authored event: persistent calls (from content, copied by Instantiate)
// followed by run-time listeners (not copied).
template <class... A>
class Event : public EventBase {
    static_assert(sizeof...(A) <= 1, "events carry at most one argument");

public:
    using Listener = std::function<void(A...)>;

    Event() = default;
    Event(const Event& o) : EventBase(o) {}
    Event& operator=(const Event& o) {
        persistentCalls = o.persistentCalls;
        return *this;
    }

    int AddListener(Listener fn) {
        _listeners.push_back({++_nextId, std::move(fn)});
        return _nextId;
    }
    void RemoveListener(int id) {
        for (size_t i = 0; i < _listeners.size(); ++i)
            if (_listeners[i].first == id) {
                _listeners.erase(_listeners.begin() + i);
                return;
            }
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t listenerCount() const { return _listeners.size(); }

    void Invoke(A... args) const {
        if constexpr (sizeof...(A) == 1) {
            CallArg a = ToCallArg(args...);
            InvokePersistent(&a);
        } else {
            InvokePersistent(nullptr);
        }
        auto listeners = _listeners;  // listeners may change the list
        for (auto& l : listeners) l.second(args...);
    }

    static const FieldType& FieldTypeInstance();

private:
    template <class T>
    static CallArg ToCallArg(const T& v) {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                      std::is_same_v<T, std::string>)
            return CallArg::Of(v);
        else if constexpr (std::is_convertible_v<T, Object*>)
            return CallArg::Of(static_cast<Object*>(v));
        else
            return CallArg{};
    }

    std::vector<std::pair<int, Listener>> _listeners;
    int _nextId = 0;
};

class EventFieldType final : public FieldType {
public:
    explicit EventFieldType(std::string name) : _name(std::move(name)) {}
    std::string Name() const override { return _name; }
    void Copy(void* dst, const void* src) const override {
        static_cast<EventBase*>(dst)->persistentCalls = static_cast<const EventBase*>(src)->persistentCalls;
    }
    void Remap(void* field, const CloneMap& map) const override { static_cast<EventBase*>(field)->RemapCalls(map); }
    bool Load(void* field, const Json& value, LoadContext& ctx) const override {
        return static_cast<EventBase*>(field)->LoadCalls(value, ctx);
    }
    void Save(const void* field, Json& out) const override { static_cast<const EventBase*>(field)->SaveCalls(out); }

private:
    std::string _name;
};

template <class... A>
const FieldType& Event<A...>::FieldTypeInstance() {
    // Event<A...> adds no data before its base, so the base sits at the same address.
    static const EventFieldType instance("event");
    return instance;
}
