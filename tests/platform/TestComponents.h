/*
 * Supplies components for the engine tests. Recorder turns lifecycle hooks into journal lines made
 * of its tag and the hook's name. Holder and its subclass offer numbers, text, an enum,
 * references, lists, nested structs and events through Reflect, which hands a Reflector each
 * listed field under a string name.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Ref.h"

// Components used by the engine tests only.

// Records every lifecycle hook it receives into a shared journal.
class Recorder : public Component {
    SKARVO_TYPE(Recorder, Component)

public:
    static std::vector<std::string>& journal();
    // Read when a hook runs, so lines written before it is set begin with a bare colon.
    std::string tag;

    void Reflect(Reflector& r) override { r.Field("tag", tag); }
    void Awake() override { journal().push_back(tag + ":awake"); }
    void OnEnable() override { journal().push_back(tag + ":enable"); }
    void OnDisable() override { journal().push_back(tag + ":disable"); }
    void Start() override { journal().push_back(tag + ":start"); }
    void Update() override { journal().push_back(tag + ":update"); }
    void LateUpdate() override { journal().push_back(tag + ":late"); }
    void OnDestroy() override { journal().push_back(tag + ":destroy"); }
};

struct Link {
    Ref<Component> target;
    float weight = 1;
    void Reflect(Reflector& r) {
        r.Field("target", target);
        r.Field("weight", weight);
    }
};

enum class Mode : int32_t { Off = 0, On = 1 };

// A component with one field of every kind the reflection supports.
class Holder : public Component {
    SKARVO_TYPE(Holder, Component)

public:
    int32_t count = 3;
    float range = 0.01f;
    bool flag = false;
    std::string label;
    Vector3 offset;
    Mode mode = Mode::Off;
    Ref<Holder> other;
    std::vector<Ref<Holder>> others;
    std::vector<Link> links;
    Event<> onPing;
    Event<int32_t> onValue;
    // Record what the two methods did. Neither is passed to the Reflector, so code that goes
    // through Reflect does not see them.
    int pings = 0;
    int lastValue = 0;

    void Ping() { ++pings; }
    void SetValue(int32_t v) { lastValue = v; }

    void Reflect(Reflector& r) override {
        Component::Reflect(r);
        r.Field("count", count);
        r.Field("range", range);
        r.Field("flag", flag);
        r.Field("label", label);
        r.Field("offset", offset);
        r.Field("mode", mode);
        r.Field("other", other);
        r.Field("others", others);
        r.Field("links", links);
        r.Field("onPing", onPing);
        r.Field("onValue", onValue);
        // Listing methods by name lets an event's saved call find them from a string, as
        // "Holder.Ping" or just "SetValue".
        r.Method("Ping", &Holder::Ping);
        r.Method("SetValue", &Holder::SetValue);
    }
};

// A derived component: its fields follow its base's.
class SpecialHolder : public Holder {
    SKARVO_TYPE(SpecialHolder, Holder)

public:
    float extra = 0;
    void Reflect(Reflector& r) override {
        // Without this call a Reflector would be given only extra and miss the fields and methods
        // listed by Holder.
        Holder::Reflect(r);
        r.Field("extra", extra);
    }
};
