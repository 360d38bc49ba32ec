#include "app/ControlsHint.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ar/ARButton.h"
#include "data/text/DVar.h"
#include "platform/input/Input.h"
#include "platform/render/UIImage.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Time.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UITexture.h"
#include "platform/window/Screen.h"
#include "ui/DealerSplash.h"
#include "ui/FormFactor.h"
#include "ui/GenericPopup.h"
#include "ui/InterfaceScaler.h"
#include "ui/LeftMenu.h"
#include "ui/LoadingScreen.h"
#include "ui/WindowBase.h"

SKARVO_DEFINE_TYPE(ControlsHint)

namespace {
constexpr int kFontSize = 15;
constexpr int kPadding = 8;
constexpr int kMargin = 8;       // from the room's edges
constexpr int kNarrowest = 400;  // lines over the room, in pixels
constexpr float kLowBottom = 24;
}  // namespace

void ControlsHint::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("text", text);
    r.Field("touchText", touchText);
    r.Field("arText", arText);
    r.Field("fadeSeconds", fadeSeconds);
    r.Field("roomLeft", roomLeft);
    r.Field("bottom", bottom);
    r.Field("sheetTop", sheetTop);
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

    // A near-white plate behind it keeps the text readable over any part of the room.
    GameObject* plateObject = world.CreateGameObject("Plate", root->transform());
    auto* plate = plateObject->AddComponent<UITexture>();
    auto image = std::make_shared<UIImage>(1, 1, 4);
    image->pixels = {255, 255, 255, 245};
    plate->SetImage(image);
    plate->pivot = UIWidget::Pivot::Bottom;
    plate->depth = 1;
    _label = label;
    _plate = plate;
    ApplyText();
    Place();
    // The texts of the chosen language arrive after the room is made.
    Ref<ControlsHint> self(this);
    _textListener = DVar::onDataLoaded().AddListener([self] {
        if (ControlsHint* hint = self.get()) hint->ApplyText();
    });
}

void ControlsHint::OnDestroy() {
    if (_textListener) DVar::onDataLoaded().RemoveListener(_textListener);
    _textListener = 0;
}

void ControlsHint::ApplyText() {
    if (UILabel* label = _label.get())
        label->SetText(_ar                     ? DVar::GetString("CONTROLS_HINT_AR", arText)
                       : Screen::touchScreen() ? DVar::GetString("CONTROLS_HINT_TOUCH", touchText)
                                               : DVar::GetString("CONTROLS_HINT", text));
    FitPlate();
}

std::string ControlsHint::shownText() const {
    const UIPanel* panel = _panel.get();
    const UILabel* label = _label.get();
    if (!panel || !label || !panel->gameObject()->activeInHierarchy() || panel->alpha <= 0) return {};
    return label->text();
}

void ControlsHint::FitPlate() {
    UILabel* label = _label.get();
    UITexture* plate = _plate.get();
    if (!label || !plate) return;
    Vector2 size = label->printedSize();
    const float pad = kPadding * _scale;
    plate->SetDimensions(static_cast<int>(size.x + 4 * pad), static_cast<int>(size.y + 2 * pad));
}

float ControlsHint::Scale() {
    if (!_scaler) _scaler = World::Current().FindObjectOfType<InterfaceScaler>();
    const InterfaceScaler* scaler = _scaler.get();
    return scaler ? std::max(1.0f, scaler->scale()) : 1.0f;
}

void ControlsHint::Place() {
    UILabel* label = _label.get();
    UITexture* plate = _plate.get();
    if (!label || !plate) return;
    const float s = Scale();
    if (std::fabs(s - _scale) > 0.01f) {
        _scale = s;
        label->SetFontSize(static_cast<int>(std::lround(kFontSize * s)));
        FitPlate();
    }
    // Centred over the room, above the left menu's buttons at the room's foot while the menu
    // shows (above the bottom sheet on an upright phone), in as many lines as the room's width
    // needs; in a window too small for that, one line low across the window.
    const float width = static_cast<float>(Screen::width());
    const LeftMenu* menu = LeftMenu::instance();
    const bool menuShown = menu && menu->panel && menu->panel->alpha > 0.5f;
    const bool sheet = FormFactor::Current() == FormFactor::Kind::PhonePortrait;
    const float left = menuShown && !sheet ? roomLeft * s : 0.0f;
    const int fit = static_cast<int>(width - left - (2 * kMargin + 4 * kPadding) * s);
    const bool overRoom = sheet || fit >= kNarrowest * s;
    if ((overRoom ? fit : 0) != label->maxWidth()) {
        label->SetMaxWidth(overRoom ? fit : 0);
        FitPlate();
    }
    const float x = overRoom ? left + (width - left) * 0.5f : width * 0.5f;
    float y = (overRoom && menuShown ? bottom : kLowBottom) * s;
    if (sheet && menuShown) y = sheetTop * s;
    label->transform()->SetPosition({x, y + kPadding * s, 0});
    plate->transform()->SetPosition({x, y, 0});
}

// Anything drawn over the room that the hint must not cover.
bool ControlsHint::Covered() {
    const DealerSplash* splash = DealerSplash::instance();
    const GenericPopup* popup = GenericPopup::instance();
    const LoadingScreen* loading = LoadingScreen::instance();
    return WindowBase::current() || (splash && splash->visible()) || (popup && popup->visible()) ||
           (loading && loading->visible());
}

// Entering the AR view brings the hint back in its words; leaving it, the room's.
// True the frame the AR view comes on.
bool ControlsHint::FollowArView() {
    if (_ar == ARButton::arOn) return false;
    _ar = ARButton::arOn;
    ApplyText();
    if (!_ar) return false;
    _dismissed = false;
    _fade = 1;
    if (UIPanel* panel = _panel.get()) panel->gameObject()->SetActive(true);
    return true;
}

void ControlsHint::Update() {
    UIPanel* panel = _panel.get();
    if (!panel) return;
    // The click that switched the AR view on is no use of it.
    const bool arJustOn = FollowArView();
    Place();
    if (!_dismissed) {
        // Held back while a window is up: input there is not the room's, and the hint shows once it is clear.
        // The frame a window goes away still carries the input that closed it.
        const bool covered = Covered();
        const bool justUncovered = _covered && !covered;
        _covered = covered;
        panel->alpha = covered ? 0.0f : 1.0f;
        if (covered || justUncovered || arJustOn) return;
        // A key let go counts for nothing: it may be the one that closed a window.
        const auto& keys = Input::keyEvents();
        bool keyDown = std::any_of(keys.begin(), keys.end(), [](const KeyEvent& e) { return e.down; });
        bool interacted = Input::GetPointerDown() || Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2) ||
                          Input::mouseScrollDelta() != 0 || keyDown;
        if (!interacted) return;
        _dismissed = true;
    }
    _fade = std::max(0.0f, _fade - Time::deltaTime() / std::max(0.01f, fadeSeconds));
    panel->alpha = _fade * _fade;
    if (_fade <= 0) panel->gameObject()->SetActive(false);
}
