#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "DataTestSupport.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Settings.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"
#include "support/ScriptedPointer.h"

// The authored interface over an empty world, its settings in a throwaway
// folder, answered by an in-process service; clicks go through the widget kit.
class InterfaceFixture : public ::testing::Test {
protected:
    InterfaceFixture() : world(SKARVO_SOURCE_DIR "/content"), pointer(world) {
        Screen::Set(1280, 720, 96);
        static int made = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("skarvo-ui-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        // A run that crashed under a process id now reused may have left its settings here.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        StoredSettings::SetPath((folder / "settings.json").string());
    }
    ~InterfaceFixture() override {
        StoredSettings::SetPath("");
        std::filesystem::remove_all(folder);
    }

    // Instantiates the interface; its first frame starts the loading screen.
    GameObject* AddInterface() {
        std::string error;
        GameObject* t = world.assets().LoadTemplate("ui/interface.json", &error);
        EXPECT_NE(t, nullptr) << error;
        interface = t ? world.Instantiate(t) : nullptr;
        return interface;
    }

    // The object at a '/'-separated path of names below `from` (inactive ones too).
    static GameObject* Path(GameObject* from, const std::string& path) {
        GameObject* at = from;
        size_t start = 0;
        while (at && start <= path.size()) {
            size_t end = path.find('/', start);
            std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            GameObject* next = nullptr;
            for (Transform* c : at->transform()->children())
                if (c->gameObject()->name == name) next = c->gameObject();
            at = next;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return at;
    }
    GameObject* Find(const std::string& path) { return Path(interface, path); }

    Vector2 CentreOf(GameObject* go) {
        UIWidget* w = go ? go->GetComponent<UIWidget>() : nullptr;
        EXPECT_NE(w, nullptr) << (go ? go->name : "nothing");
        return w ? w->worldRect().center() : Vector2{};
    }
    // Presses and releases on the middle of the object's widget, then lets fades finish.
    void Click(GameObject* go) {
        Vector2 at = CentreOf(go);
        pointer.MoveTo(at);
        pointer.Down(at);
        pointer.Up();
        Frames(15);
    }
    void Click(const std::string& path) { Click(Find(path)); }
    void Frames(int n) { TickFrames(world, n); }

    std::filesystem::path folder;
    World world;
    ScriptedPointer pointer;
    GameObject* interface = nullptr;
};
