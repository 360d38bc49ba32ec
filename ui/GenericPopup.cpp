/*
 * Drives one popup through its labels, a tweener and an Escape handler. Both ShowPopup overloads
 * set up the cancel button and then share Show, which replaces texts and callback, registers for
 * Escape and plays the tween forward. Each answer, by button or Escape, goes through Hide, and
 * only OK runs the callback. While an instance exists, it also serves
 * CatalogueServices::showPopup, so code without access to this class can raise a notice.
 */
#include "ui/GenericPopup.h"

#include "catalogue/CatalogueServices.h"
#include "core/Game.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITweener.h"

SKARVO_DEFINE_TYPE(GenericPopup)

namespace {
void SetLabel(UILabel* label, const std::string& value) {
    if (label) label->SetText(value);
}

GameObject* CancelButton(UILabel* cancel) {
    if (!cancel || !cancel->transform()->parent()) return nullptr;
    return cancel->transform()->parent()->gameObject();
}
}  // namespace

GenericPopup* GenericPopup::instance() {
    return ClassInstance<GenericPopup>::get();
}

void GenericPopup::Awake() {
    ClassInstance<GenericPopup>::Set(this);
    // The furniture layer's notices (blocked position, LED drivers) show here.
    CatalogueServices::showPopup = [](const std::string& title, const std::string& text, const std::string& button) {
        // The instance is looked up when a notice is raised, so the lambda holds no pointer to a
        // popup; with no instance the notice is dropped.
        if (GenericPopup* popup = instance()) popup->ShowPopup(title, text, button, nullptr);
    };
}

void GenericPopup::OnDestroy() {
    // When another popup has become the instance, the hook is left alone, since it still serves
    // that one.
    if (instance() == this || !instance()) CatalogueServices::showPopup = nullptr;
}

void GenericPopup::Show(const std::string& titleText, const std::string& bodyText, const std::string& okText,
                        std::function<void()> onOkCallback) {
    SetLabel(title.get(), titleText);
    SetLabel(text.get(), bodyText);
    SetLabel(ok.get(), okText);
    onOk = std::move(onOkCallback);
    _visible = true;
    // Newest handler: Escape answers the popup before the window under it closes.
    using StandardConfigurator::Game;
    // Removing the old registration first keeps a single handler when a visible popup is replaced,
    // and adding again makes it the newest.
    Game::RemoveEscapeHandler(_escapeHandler);
    Ref<GenericPopup> self = this;
    _escapeHandler = Game::AddEscapeHandler([self] {
        GenericPopup* popup = self.get();
        if (!popup || !popup->_visible) return false;
        popup->Dismiss();
        return true;
    });
    if (UITweener* t = tweener.get()) t->PlayForward();
}

void GenericPopup::ShowPopup(const std::string& titleText, const std::string& bodyText, const std::string& cancelText,
                             const std::string& okText, std::function<void()> onOkCallback) {
    // The cancel button is switched on or off at each showing, because the previous popup may have
    // been of the other kind.
    if (GameObject* button = CancelButton(cancel.get())) button->SetActive(true);
    _hasCancel = true;
    SetLabel(cancel.get(), cancelText);
    Show(titleText, bodyText, okText, std::move(onOkCallback));
}

void GenericPopup::ShowPopup(const std::string& titleText, const std::string& bodyText, const std::string& okText,
                             std::function<void()> onOkCallback) {
    if (GameObject* button = CancelButton(cancel.get())) button->SetActive(false);
    _hasCancel = false;
    Show(titleText, bodyText, okText, std::move(onOkCallback));
}

// Leaves onOk set; cancelling just does not call it.
void GenericPopup::Hide() {
    _visible = false;
    StandardConfigurator::Game::RemoveEscapeHandler(_escapeHandler);
    _escapeHandler = 0;
    if (UITweener* t = tweener.get()) t->PlayReverse();
}

void GenericPopup::OnCancel() {
    Hide();
}

void GenericPopup::Dismiss() {
    // A notice has only its one button; a question is answered "no".
    if (_hasCancel)
        OnCancel();
    else
        OnOk();
}

void GenericPopup::OnOk() {
    // Hiding must come before the callback: if the callback shows another popup, a later Hide
    // would close that one.
    Hide();
    // The callback may show the next popup; it keeps its own copy.
    if (onOk) {
        std::function<void()> fn = onOk;
        fn();
    }
}

void GenericPopup::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("title", title);
    r.Field("text", text);
    r.Field("cancel", cancel);
    r.Field("ok", ok);
    r.Field("tweener", tweener);
    r.Method("OnCancel", &GenericPopup::OnCancel);
    r.Method("OnOk", &GenericPopup::OnOk);
}
