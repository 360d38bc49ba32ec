/*
 * Turns its own game object on and off, and offers itself through instance() so that ARButton can
 * reach it. Both switches are also registered as methods by name.
 */
#include "ar/Environment.h"

#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(Environment)

Environment* Environment::instance() {
    return ClassInstance<Environment>::get();
}

void Environment::Awake() {
    ClassInstance<Environment>::Set(this);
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
