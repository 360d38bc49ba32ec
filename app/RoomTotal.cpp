/*
 * Keeps a plate with the room's item count and total price up to date. Start builds the panel,
 * plate and label; Update then shows or hides the panel and, in the room step, compares a
 * signature of the inputs with the one from the last count. A difference, or no count so far,
 * leads to Recount, which borrows or builds a bill and fits the plate to the new text. The text
 * listener just raises a counter in that signature, so reloaded texts take the same path.
 */
#include "app/RoomTotal.h"

#include <memory>

#include "catalogue/SkarvoProductOverview.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "data/server/Pricelist.h"
#include "data/text/DVar.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UITexture.h"
#include "platform/window/Screen.h"
#include "ui/EmailBuilder.h"
#include "ui/LeftMenu.h"
#include "ui/PricelistWindow.h"
#include "ui/SolidWidget.h"
#include "ui/StartupState.h"

SKARVO_DEFINE_TYPE(RoomTotal)

namespace {
constexpr int kFontSize = 15;
constexpr int kPadding = 12;
constexpr int kHeight = 44;
size_t ActiveProducts() {
    size_t n = 0;
    for (const StandardConfigurator::Product* p : StandardConfigurator::Product::all)
        n += p->gameObject()->activeInHierarchy() ? 1 : 0;
    return n;
}

// Replaces the first occurrence only; a text without the mark comes back unchanged, so a
// translation may leave one out.
std::string Replaced(std::string text, const std::string& mark, const std::string& value) {
    if (size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}
}  // namespace

void RoomTotal::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("roomLeft", roomLeft);
    r.Field("top", top);
    r.Field("left", left);
}

RoomTotal* RoomTotal::instance() {
    return ClassInstance<RoomTotal>::get();
}

void RoomTotal::Start() {
    ClassInstance<RoomTotal>::Set(this);
    World& world = World::Current();
    GameObject* root = world.CreateGameObject("Room total", transform());
    root->AddComponent<UIRoot>();
    _panel = root->AddComponent<UIPanel>();
    _panel->depth = 90;

    GameObject* plateObject = world.CreateGameObject("Plate", root->transform());
    // Framed like the room's other buttons, so it stands out on the white bar too.
    auto* plate = plateObject->AddComponent<SolidWidget>();
    plate->color = Color(1, 1, 1, 0.96f);
    plate->border = 1;
    plate->pivot = UIWidget::Pivot::TopLeft;
    plate->depth = 1;

    GameObject* labelObject = world.CreateGameObject("Text", root->transform());
    auto* label = labelObject->AddComponent<UILabel>();
    label->pivot = UIWidget::Pivot::Left;
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    label->SetFontSize(kFontSize);
    label->color = Color(0.122f, 0.137f, 0.157f, 1);  // #1f2328
    label->depth = 2;
    _plate = plate;
    _label = label;
    // The listener holds a Ref, not a bare pointer, and checks it before use, so a call after the
    // component is gone does nothing.
    Ref<RoomTotal> self(this);
    _textListener = DVar::onDataLoaded().AddListener([self] {
        if (RoomTotal* t = self.get()) ++t->_texts;
    });
    Place();
}

// 0 stands for no listener, which also covers a component destroyed before Start.
void RoomTotal::OnDestroy() {
    if (_textListener) DVar::onDataLoaded().RemoveListener(_textListener);
    _textListener = 0;
    ClassInstance<RoomTotal>::Forget(this);
}

// The order must match the Signature tuple. The list's address notices another price list, its
// size one that was filled in place. The active products are counted as well as the undo changes,
// so showing or hiding one is noticed even without an undo step.
RoomTotal::Signature RoomTotal::Current(uint64_t texts) {
    const Pricelist* list = PricelistWindow::Prices();
    return {StandardConfigurator::RuntimeUndo::changes(),
            ActiveProducts(),
            SkarvoProductOverview::driverCountOffset(),
            SkarvoProductOverview::faderCountOffset(),
            list,
            list ? list->data.item.size() : 0,
            texts};
}

void RoomTotal::Recount() {
    // Taken before the counting, so a change made while the bill is built differs from it and
    // leads to another count on the next Update.
    _seen = Current(_texts);
    _counted = true;
    PricelistWindow* window = PricelistWindow::instance();
    const Pricelist* list = PricelistWindow::Prices();
    // The open price list's own bill: a second one would take over its LED lines.
    SkarvoProductOverview* bill = window && window->open() ? window->overview() : nullptr;
    // Owns a bill built just for this count and frees it at the end; a bill borrowed from the
    // window stays the window's.
    std::unique_ptr<SkarvoProductOverview> own;
    if (!bill) {
        // Nothing priced before the prices are in: every lookup would warn.
        const Pricelist* priced = list && !list->data.item.empty() ? list : nullptr;
        own = window ? EmailBuilder::BuildBill(priced, window->DriverProduct(), window->FaderProduct())
                     : EmailBuilder::BuildBill(priced, nullptr, nullptr);
        bill = own.get();
    }
    // Total and count must be set before the label, because text() reads both.
    _total = bill->GetTotalPrice();
    // Adds up pieces, not lines: two lines of 2 and 3 pieces give 5.
    _count = 0;
    for (const auto& line : bill->products)
        _count += line.count;
    if (UILabel* label = _label.get()) label->SetText(text());
    // Measured after the text is set, as the width follows from it: 100 pixels of text give a
    // plate of 124.
    if (UILabel* label = _label.get())
        if (SolidWidget* plate = _plate.get())
            plate->SetDimensions(static_cast<int>(label->printedSize().x) + 2 * kPadding, kHeight);
}

// The singular text is used for exactly one item; 0 takes the plural. The marks are filled in
// after the lookup, so translations can place them freely.
std::string RoomTotal::text() const {
    const std::string valuta = DVar::GetString(EmailBuilder::kValutaKey, EmailBuilder::kValutaFallback);
    const std::string format = _count == 1 ? DVar::GetString("ROOM_TOTAL_ONE", "1 item \xC2\xB7 {total}")
                                           : DVar::GetString("ROOM_TOTAL", "{count} items \xC2\xB7 {total}");
    return Replaced(Replaced(format, "{count}", std::to_string(_count)), "{total}",
                    EmailBuilder::FormatPrice(_total, valuta));
}

bool RoomTotal::shown() const {
    const UIPanel* panel = _panel.get();
    return panel && panel->alpha > 0.5f;
}

// Heights count from the bottom of the window: at 720 pixels and a top of 8 the plate's upper edge
// is at 712 and the label's middle at 690. With the default fields x is 392 beside the menu and
// 112 without it. Runs on every Update that has a panel, so a resized window or a toggled menu is
// followed without a recount.
void RoomTotal::Place() {
    UILabel* label = _label.get();
    SolidWidget* plate = _plate.get();
    if (!label || !plate) return;
    const LeftMenu* menu = LeftMenu::instance();
    const bool menuShown = menu && menu->panel && menu->panel->alpha > 0.5f;
    const float x = (menuShown ? roomLeft : 0.0f) + left;
    const float y = static_cast<float>(Screen::height()) - top;
    plate->transform()->SetPosition({x, y, 0});
    label->transform()->SetPosition({x + kPadding, y - kHeight * 0.5f, 0});
}

void RoomTotal::Update() {
    UIPanel* panel = _panel.get();
    if (!panel) return;
    const bool inRoom = StartupState::Current() == StartupState::Step::Room;
    // Hidden through alpha alone, so the component keeps running and notices when the room step
    // begins.
    panel->alpha = inRoom ? 1.0f : 0.0f;
    // Counted once the room shows: before it the texts and prices are still on their way.
    if (inRoom && (!_counted || Current(_texts) != _seen)) Recount();
    Place();
}
