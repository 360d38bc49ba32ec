#pragma once
#include <string>

#include "platform/scene/Ref.h"
#include "ui/WindowBase.h"

class LoadingScreen;
class UIButton;
class UIInput;
class UILabel;

// Logs in as a dealer: the typed address becomes the dealer address and the
// dealer downloads run.
class DealerLogin : public WindowBase {
    SKARVO_TYPE(DealerLogin, WindowBase)

public:
    Ref<LoadingScreen> loadingScreen;
    Ref<UILabel> errorMessage;
    Ref<UIInput> user;
    Ref<UIButton> loginBtn;

    void Open() override;
    bool ClosesOnEscape() const override { return false; }
    // Only while the window is open.
    void Login();
    // The dealer downloads failed: the window opens again and says so.
    void OnLoginFailed(const std::string& error);

    void Reflect(Reflector& r) override;
};
