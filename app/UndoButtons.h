#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class GameObject;
class UIButton;
class UILabel;
class UIPanel;
class UITexture;

namespace StandardConfigurator {
class Command;
}

// Undo and redo buttons at the top of the room, right of the left menu,
// greyed out when there is no step to take, with a tip naming the step under
// the one the pointer is over; and, after a removal, a short notice low over
// the room whose press takes the removal back.
class UndoButtons : public Component {
    SKARVO_TYPE(UndoButtons, Component)

public:
    // Window pixels: the room's left edge while the left menu shows, the buttons' gap from it and the top.
    float roomLeft = 280;
    float left = 8;
    float top = 8;
    // The notice's distance from the window's foot, and how long it stays.
    float noticeBottom = 72;
    float noticeSeconds = 6;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    bool canUndo() const;
    bool canRedo() const;
    // The tips of the two buttons, and the notice's text while it shows (else empty).
    static std::string UndoTip();
    static std::string RedoTip();
    std::string notice() const;

    static UndoButtons* instance();

private:
    struct Face {
        Ref<UIButton> button;
        Ref<UITexture> plate;
        Ref<UILabel> label;
    };
    Face MakeButton(GameObject* root, const char* name, const char* glyph, void (*action)());
    UILabel* MakePlateLabel(GameObject* root, const char* name, Ref<UITexture>& plate);
    void Enable(Face& face, bool on);
    void Place();
    void ShowTip();
    void WatchRemovals();
    static void UndoNow();
    static void RedoNow();

    Ref<UIPanel> _panel;
    Face _undo;
    Face _redo;
    Ref<UILabel> _tip;
    Ref<UITexture> _tipPlate;
    Ref<UIButton> _noticeButton;
    Ref<UILabel> _notice;
    Ref<UITexture> _noticePlate;
    const StandardConfigurator::Command* _lastRemoval = nullptr;
    float _noticeUntil = -1;
    uint64_t _noticeChange = 0;
};
