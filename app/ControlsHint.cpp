#include "app/ControlsHint.h"

#include <algorithm>
#include <memory>

#include "data/text/DVar.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Time.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UITexture.h"

SKARVO_DEFINE_TYPE(ControlsHint)

namespace {
constexpr int kFontSize = 15;
constexpr int kPadding = 8;
constexpr int kBottom = 24;
}  // namespace

void ControlsHint::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("text", text);
    r.Field("fadeSeconds", fadeSeconds);
}

void ControlsHint::Start() {
    World& world = World::Current();
    GameObject* root = world.CreateGameObject("Controls hint", transform());
    root->AddComponent<UIRoot>();
    _panel = root->AddComponent<UIPanel>();
    _panel->depth = 100;

    GameObject* labelObject = world.CreateGameObject("Text", root->transform());
    auto* label = labelObject->AddComponent<UILabel>();
    label->pivot = UIWidget::Pivot::Bottom;
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    label->SetFontSize(kFontSize);
    label->color = Color(0.122f, 0.137f, 0.157f, 1);  // #1f2328
    label->depth = 2;
    label->SetText(DVar::GetString("CONTROLS_HINT", text));
    Vector2 size = label->printedSize();

    // A near-white plate behind it keeps the text readable over any part of the room.
    GameObject* plateObject = world.CreateGameObject("Plate", root->transform());
    auto* plate = plateObject->AddComponent<UITexture>();
    auto image = std::make_shared<UIImage>(1, 1, 4);
    image->pixels = {255, 255, 255, 245};
    plate->SetImage(image);
    plate->pivot = UIWidget::Pivot::Bottom;
    plate->depth = 1;
    plate->SetDimensions(static_cast<int>(size.x) + 4 * kPadding, static_cast<int>(size.y) + 2 * kPadding);
    _label = label;
    _plate = plate;
    Place();
}

void ControlsHint::Place() {
    // Centred on the window's width, whatever it is now.
    if (UILabel* l = _label.get())
        l->transform()->SetPosition({Screen::width() * 0.5f, static_cast<float>(kBottom + kPadding), 0});
    if (UITexture* p = _plate.get())
        p->transform()->SetPosition({Screen::width() * 0.5f, static_cast<float>(kBottom), 0});
}

void ControlsHint::Update() {
    UIPanel* panel = _panel.get();
    if (!panel) return;
    Place();
    if (!_dismissed) {
        bool interacted = Input::GetPointerDown() || Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2) ||
                          Input::mouseScrollDelta() != 0 || !Input::keyEvents().empty();
        if (!interacted) return;
        _dismissed = true;
    }
    _fade = std::max(0.0f, _fade - Time::deltaTime() / std::max(0.01f, fadeSeconds));
    panel->alpha = _fade * _fade;
    if (_fade <= 0) panel->gameObject()->SetActive(false);
}
