#include "ar/Environment.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(Environment)

namespace {
Ref<Environment>& Instance() {
    static Ref<Environment> instance;
    return instance;
}
const bool g_resetHook = (World::AddResetHook([] {
                              Instance().Reset();
                          }),
                          true);
}  // namespace

Environment* Environment::instance() {
    return Instance().get();
}

void Environment::Awake() {
    Instance() = this;
}

void Environment::Show() {
    gameObject()->SetActive(true);
}

void Environment::Hide() {
    gameObject()->SetActive(false);
}

void Environment::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Method("Show", &Environment::Show);
    r.Method("Hide", &Environment::Hide);
}
