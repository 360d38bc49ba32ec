#pragma once
#include "platform/scene/Ref.h"
#include "ui/WindowBase.h"

class Component;
class LogoResources;
class UIPanel;
class UISprite;

// The left product menu: the current series' logo above its product list.
// It follows the current series for as long as it exists.
class LeftMenu : public WindowBase {
    SKARVO_TYPE(LeftMenu, WindowBase)

public:
    static LeftMenu* instance();

    Ref<UISprite> logo;
    // The product list; its "Setup" method rebuilds it.
    Ref<Component> productMenu;
    Ref<LogoResources> logoResources;
    // Its alpha shows or hides the menu.
    Ref<UIPanel> panel;

    void Show();
    void Hide();
    void OnAvailableProductsChange();

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    int _listener = 0;
};
