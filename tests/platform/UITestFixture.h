#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"

// A world with one UIRoot at the origin, and helpers that script the mouse.
class UITest : public ::testing::Test {
protected:
    UITest() {
        Screen::Set(1280, 720, 96);
        root = world.CreateGameObject("UI Root");
        root->AddComponent<UIRoot>();
    }

    // A widget of `size` whose bottom-left corner is at `corner` (screen pixels).
    template <class W = UIWidget>
    W* AddWidget(const std::string& name, Vector2 corner, Vector2 size, GameObject* parent = nullptr,
                 bool raycast = true) {
        GameObject* go = world.CreateGameObject(name, (parent ? parent : root)->transform());
        go->transform()->SetPosition({corner.x, corner.y, 0});
        W* w = go->AddComponent<W>();
        w->pivot = UIWidget::Pivot::BottomLeft;
        w->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
        w->raycastTarget = raycast;
        return w;
    }

    void MoveTo(Vector2 p) {
        Input::SetMousePosition(p);
        world.Tick();
    }
    void Down(Vector2 p) {
        Input::SetMousePosition(p);
        Input::SetMouseButton(0, true);
        world.Tick();
    }
    void Up() {
        Input::SetMouseButton(0, false);
        world.Tick();
    }
    void Click(Vector2 p) {
        Down(p);
        Up();
    }
    // Press at `from`, move in `steps` equal frames to `to`, release there.
    void DragPath(Vector2 from, Vector2 to, int steps = 4) {
        Down(from);
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / steps));
        Up();
    }

    World world;
    GameObject* root = nullptr;
};
