#pragma once
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UILabel;
class UITweener;

// The single modal popup for confirmations and notices. There is no queue:
// showing a popup while one is visible replaces its texts, buttons and callback.
class GenericPopup : public Component {
    SKARVO_TYPE(GenericPopup, Component)

public:
    static GenericPopup* instance();

    Ref<UILabel> title;
    Ref<UILabel> text;
    // Button captions; the cancel button is the parent object of `cancel`.
    Ref<UILabel> cancel;
    Ref<UILabel> ok;
    // Forward shows the popup, reverse hides it.
    Ref<UITweener> tweener;
    std::function<void()> onOk;

    void ShowPopup(const std::string& titleText, const std::string& bodyText, const std::string& cancelText,
                   const std::string& okText, std::function<void()> onOkCallback);
    void ShowPopup(const std::string& titleText, const std::string& bodyText, const std::string& okText,
                   std::function<void()> onOkCallback);
    void OnCancel();
    void OnOk();
    // What Escape does: the cancel button when there is one, else the only button.
    void Dismiss();
    // Shown and not yet dismissed.
    bool visible() const { return _visible; }

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    void Show(const std::string& titleText, const std::string& bodyText, const std::string& okText,
              std::function<void()> onOkCallback);
    void Hide();

    bool _visible = false;
    bool _hasCancel = false;
    int _escapeHandler = 0;
};
