/*
 * Builds the undo and redo buttons, their tip and the removal notice in Start, then refreshes them
 * from RuntimeUndo on each Update. The order there matters: WatchRemovals settles whether the
 * notice is up before Place shows it, and Place moves the buttons before ShowTip hangs the tip
 * below one of them. _noticeUntil is the shared state of the notice: its end time while it is up,
 * negative when it is down.
 */
#include "app/UndoButtons.h"

#include <memory>

#include "catalogue/CatalogueServices.h"
#include "core/Command.h"
#include "core/RuntimeUndo.h"
#include "data/text/DVar.h"
#include "platform/input/Screen.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Time.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UITexture.h"
#include "ui/LeftMenu.h"
#include "ui/StartupState.h"

SKARVO_DEFINE_TYPE(UndoButtons)

using StandardConfigurator::RuntimeUndo;

namespace {
constexpr int kSize = 44;
constexpr int kGap = 8;
constexpr int kPadding = 12;
constexpr int kFontSize = 15;
constexpr int kGlyphSize = 22;
const Color kText(0.122f, 0.137f, 0.157f, 1);      // #1f2328
const Color kDisabled(0.549f, 0.584f, 0.624f, 1);  // #8c959f

// One opaque white pixel, which the plates stretch with SetDimensions and shade through their
// colour.
std::shared_ptr<UIImage> White() {
    auto image = std::make_shared<UIImage>(1, 1, 4);
    image->pixels = {255, 255, 255, 255};
    return image;
}

// Puts the step's description in place of the '#' in a translated text. A text without '#' is
// returned unchanged, and a null step is treated like one without a name.
std::string Tip(const char* key, const char* fallback, const StandardConfigurator::Command* step) {
    std::string text = DVar::GetString(key, fallback);
    const std::string name = step ? step->description : std::string();
    // In "Undo: #" the '#' is at 6 and the colon at 4, so an unnamed step gives the first 4
    // characters, "Undo". Without a colon two places before it, the text is cut right at the '#'.
    size_t at = text.find('#');
    if (at == std::string::npos) return text;
    // An unnamed step: the verb alone, without its colon.
    if (name.empty()) return text.substr(0, at > 2 && text[at - 2] == ':' ? at - 2 : at);
    return text.replace(at, 1, name);
}
}  // namespace

void UndoButtons::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("roomLeft", roomLeft);
    r.Field("left", left);
    r.Field("top", top);
    r.Field("noticeBottom", noticeBottom);
    r.Field("noticeSeconds", noticeSeconds);
}

UndoButtons* UndoButtons::instance() {
    return ClassInstance<UndoButtons>::get();
}

bool UndoButtons::canUndo() const {
    return RuntimeUndo::nextUndo() != nullptr;
}

bool UndoButtons::canRedo() const {
    return RuntimeUndo::nextRedo() != nullptr;
}

std::string UndoButtons::UndoTip() {
    return Tip("UNDO_TIP", "Undo: #", RuntimeUndo::nextUndo());
}

std::string UndoButtons::RedoTip() {
    return Tip("REDO_TIP", "Redo: #", RuntimeUndo::nextRedo());
}

// The label keeps its text after the notice ends, so _noticeUntil decides whether there is
// anything to return.
std::string UndoButtons::notice() const {
    const UILabel* label = _notice.get();
    return label && _noticeUntil >= 0 ? label->text() : std::string();
}

// Static, so MakeButton can take it as a plain function pointer; the notice's click calls it as
// well. The measurer is refreshed after the step, when the room has already changed.
void UndoButtons::UndoNow() {
    RuntimeUndo::Undo();
    CatalogueServices::RefreshMeasurer();
}

void UndoButtons::RedoNow() {
    RuntimeUndo::Redo();
    CatalogueServices::RefreshMeasurer();
}

UndoButtons::Face UndoButtons::MakeButton(GameObject* root, const char* name, const char* glyph, void (*action)()) {
    World& world = World::Current();
    GameObject* object = world.CreateGameObject(name, root->transform());
    auto* plate = object->AddComponent<UITexture>();
    plate->SetImage(White());
    // With this pivot, the position Place sets is the button's top left corner, and ShowTip
    // measures from the same corner.
    plate->pivot = UIWidget::Pivot::TopLeft;
    plate->SetDimensions(kSize, kSize);
    plate->raycastTarget = true;
    // Depths rise from the button plate (1) and glyph (2) to the plate (3) and text (4) of the tip
    // and the notice, which keeps each text above its plate and both plates above the buttons.
    plate->depth = 1;
    plate->color = Color(1, 1, 1, 0.96f);
    auto* button = object->AddComponent<UIButton>();
    button->hover = Color::FromBytes(234, 238, 242);
    button->pressed = Color::FromBytes(208, 215, 222);
    button->disabledColor = Color(1, 1, 1, 0.8f);
    button->SetOnClick(action);

    GameObject* labelObject = world.CreateGameObject("Glyph", object->transform());
    auto* label = labelObject->AddComponent<UILabel>();
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    label->SetFontSize(kGlyphSize);
    label->SetText(glyph);
    label->color = kText;
    label->depth = 2;
    // The middle of the plate seen from its top left corner: 22 to the right and, as y grows
    // upwards, 22 down.
    labelObject->transform()->SetLocalPosition({kSize * 0.5f, -kSize * 0.5f, 0});
    return {button, plate, label};
}

// Returns the text label and hands its plate out through the reference. No size is set here,
// because ShowTip and Place fit the plate to the printed text.
UILabel* UndoButtons::MakePlateLabel(GameObject* root, const char* name, Ref<UITexture>& plate) {
    World& world = World::Current();
    GameObject* object = world.CreateGameObject(name, root->transform());
    auto* texture = object->AddComponent<UITexture>();
    texture->SetImage(White());
    texture->color = Color(1, 1, 1, 0.96f);
    texture->depth = 3;
    GameObject* labelObject = world.CreateGameObject("Text", object->transform());
    auto* label = labelObject->AddComponent<UILabel>();
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    label->SetFontSize(kFontSize);
    label->color = kText;
    label->depth = 4;
    plate = texture;
    return label;
}

void UndoButtons::Start() {
    ClassInstance<UndoButtons>::Set(this);
    World& world = World::Current();
    GameObject* root = world.CreateGameObject("Undo buttons", transform());
    root->AddComponent<UIRoot>();
    _panel = root->AddComponent<UIPanel>();
    _panel->depth = 90;
    _undo = MakeButton(root, "UndoButton", "\xE2\x86\xB6", &UndoNow);  // ↶
    _redo = MakeButton(root, "RedoButton", "\xE2\x86\xB7", &RedoNow);  // ↷
    _tip = MakePlateLabel(root, "Tip", _tipPlate);

    UILabel* notice = MakePlateLabel(root, "RemovedNotice", _noticePlate);
    if (UITexture* plate = _noticePlate.get()) {
        // Only the notice's plate takes the pointer; the tip's plate is left without this.
        plate->raycastTarget = true;
        auto* button = plate->gameObject()->AddComponent<UIButton>();
        button->hover = Color::FromBytes(234, 238, 242);
        button->pressed = Color::FromBytes(208, 215, 222);
        // The undo runs first, so the component is looked up again through the Ref before its
        // notice is ended.
        Ref<UndoButtons> self(this);
        button->SetOnClick([self] {
            UndoNow();
            if (UndoButtons* b = self.get()) b->_noticeUntil = -1;
        });
        _noticeButton = button;
    }
    _notice = notice;
    // A removal that is already the next undo step at the start counts as seen and raises no
    // notice.
    _lastRemoval = RuntimeUndo::nextUndo();
}

void UndoButtons::Enable(Face& face, bool on) {
    UIButton* button = face.button.get();
    // Called each frame, so it returns early unless the state changes; the glyph's colour is set
    // only together with it.
    if (!button || button->enabled() == on) return;
    button->SetEnabled(on);
    if (UILabel* label = face.label.get()) label->color = on ? kText : kDisabled;
}

// A removal just recorded (nothing to redo after it) brings the notice up;
// any later change takes it down.
void UndoButtons::WatchRemovals() {
    const StandardConfigurator::Command* next = RuntimeUndo::nextUndo();
    // Example: remove a chair, add a table, then undo the table. The chair's removal is the next
    // undo step again, but the table can be redone, so no notice appears.
    if (next && next->removal && next != _lastRemoval && !canRedo()) {
        _noticeUntil = Time::time() + noticeSeconds;
        // The change count at this moment; a different count later means the history has moved on
        // and ends the notice before its time.
        _noticeChange = RuntimeUndo::changes();
        if (UILabel* label = _notice.get())
            label->SetText(DVar::GetString("REMOVED_NOTICE", "Removed") + "  \xE2\x80\x94  [b]" +
                           DVar::GetString("UNDO", "Undo") + "[/b]");
    }
    // Also runs when no notice came up, so a removal met while there was something to redo counts
    // as seen.
    if (next && next->removal) _lastRemoval = next;
    if (_noticeUntil >= 0 && (Time::time() > _noticeUntil || RuntimeUndo::changes() != _noticeChange))
        _noticeUntil = -1;
}

void UndoButtons::ShowTip() {
    UILabel* tip = _tip.get();
    UITexture* plate = _tipPlate.get();
    if (!tip || !plate) return;
    GameObject* over = UIEventSystem::hoveredObject();
    // Stays null unless the pointer is over an enabled button, so a greyed out one shows no tip.
    const Face* face = nullptr;
    for (const Face* f : {&_undo, &_redo})
        if (UIButton* b = f->button.get(); b && b->enabled() && over == b->gameObject()) face = f;
    plate->SetAlpha(face ? 0.96f : 0.0f);
    tip->SetAlpha(face ? 1.0f : 0.0f);
    if (!face) return;
    const std::string text = face == &_undo ? UndoTip() : RedoTip();
    if (tip->text() != text) tip->SetText(text);
    const Vector2 size = tip->printedSize();
    // A text of 100 by 18 gets a plate of 124 by 30: 12 to each side, 6 above and below.
    plate->SetDimensions(static_cast<int>(size.x) + 2 * kPadding, static_cast<int>(size.y) + kPadding);
    const Vector3 at = face->plate->transform()->position();
    plate->pivot = UIWidget::Pivot::TopLeft;
    // Below means a smaller y. With the button's top at 1072, the plate's top is at 1072 - 44 - 8
    // = 1020, and a plate 30 high has its text centred at 1005.
    plate->transform()->SetPosition({at.x, at.y - kSize - kGap, 0});
    tip->transform()->SetPosition({at.x + plate->width() * 0.5f, at.y - kSize - kGap - plate->height() * 0.5f, 0});
}

void UndoButtons::Place() {
    const LeftMenu* menu = LeftMenu::instance();
    // A menu that is fading counts as shown until its alpha falls to one half, so the buttons
    // change place in one jump.
    const bool menuShown = menu && menu->panel && menu->panel->alpha > 0.5f;
    // With the default fields and the menu shown, undo starts at 280 + 8 = 288 and redo at 288 +
    // 44 + 8 = 340; without the menu they start at 8 and 60.
    const float x = (menuShown ? roomLeft : 0.0f) + left;
    const float y = static_cast<float>(Screen::height()) - top;
    if (UITexture* p = _undo.plate.get()) p->transform()->SetPosition({x, y, 0});
    if (UITexture* p = _redo.plate.get()) p->transform()->SetPosition({x + kSize + kGap, y, 0});

    UILabel* notice = _notice.get();
    UITexture* plate = _noticePlate.get();
    if (!notice || !plate) return;
    const bool shown = _noticeUntil >= 0;
    plate->SetAlpha(shown ? 0.96f : 0.0f);
    notice->SetAlpha(shown ? 1.0f : 0.0f);
    if (!shown) return;
    const float width = static_cast<float>(Screen::width());
    // The middle of the room, not of the window: at a width of 1280 it is 280 + 500 = 780 with the
    // menu and 640 without.
    const float middle = (menuShown ? roomLeft : 0.0f) + (width - (menuShown ? roomLeft : 0.0f)) * 0.5f;
    const Vector2 size = notice->printedSize();
    plate->SetDimensions(static_cast<int>(size.x) + 4 * kPadding, kSize);
    plate->transform()->SetPosition({middle, noticeBottom + kSize * 0.5f, 0});
    notice->transform()->SetPosition({middle, noticeBottom + kSize * 0.5f, 0});
}

void UndoButtons::Update() {
    UIPanel* panel = _panel.get();
    if (!panel) return;
    // Outside the room step only the alpha changes. The rest still runs, so removals are tracked
    // and the notice's time runs out while the panel is hidden.
    panel->alpha = StartupState::Current() == StartupState::Step::Room ? 1.0f : 0.0f;
    Enable(_undo, canUndo());
    Enable(_redo, canRedo());
    WatchRemovals();
    Place();
    ShowTip();
}
