#pragma once
#include <string>

#include "platform/input/Input.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/window/Screen.h"
#include "support/ScriptedPointer.h"

// Small helpers shared by the core tests: a main camera, boxes to hit, and a
// scripted primary pointer that advances one frame per call.
namespace core_test {

// A main camera at the origin looking along +z; the screen centre ray runs down the z axis.
inline Camera* AddMainCamera(World& world) {
    Screen::Set(1280, 720, 96);
    GameObject* go = world.CreateGameObject("Main Camera");
    auto* camera = go->AddComponent<Camera>();
    camera->isMain = true;
    return camera;
}

inline Vector2 ScreenCentre() {
    return {Screen::width() * 0.5f, Screen::height() * 0.5f};
}

inline BoxCollider* AddBox(GameObject* go, Vector3 size = {1, 1, 1}, bool isTrigger = false) {
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = isTrigger;
    return box;
}

inline GameObject* CreateBox(World& world, const std::string& name, Vector3 position, Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject(name, parent);
    go->transform()->SetPosition(position);
    AddBox(go);
    return go;
}

// The primary pointer, one frame per call; the widget kit's state is left to the test.
struct Pointer : ScriptedPointer {
    explicit Pointer(World& world) : ScriptedPointer(world) {}
};

}  // namespace core_test
