/*
 * Passes the typed address to the loading screen's dealer, starts the dealer load and closes the
 * window. A failed load comes back through OnLoginFailed, which opens the window again with an
 * error text.
 */
#include "ui/DealerLogin.h"

#include "data/server/Dealer.h"
#include "data/text/DVar.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "ui/LoadingScreen.h"

SKARVO_DEFINE_TYPE(DealerLogin)

void DealerLogin::Open() {
    WindowBase::Open();
    // Clears the error of an earlier attempt from view.
    if (UILabel* e = errorMessage.get()) e->SetEnabled(false);
}

void DealerLogin::Login() {
    // Login closes the window at its end, so a repeated press does not start a second load.
    if (!open()) return;
    LoadingScreen* screen = loadingScreen.get();
    if (!screen) return;
    // The address has to be in place before LoadDealer runs; without an input field it is empty.
    if (Dealer* d = screen->dealer.get()) d->SetEmail(user ? user->value() : std::string());
    screen->SetStatusText("LOADING_PRODUCTS", "Loading products");
    screen->LoadDealer();
    Close();
}

void DealerLogin::OnLoginFailed(const std::string& error) {
    Log::Warning("Dealer login failed: " + error, this);
    // Open hides the error label, so it must come before the label is switched on.
    Open();
    if (UILabel* e = errorMessage.get()) {
        e->SetText(DVar::GetString("DEALER_LOGIN_FAILED",
                                   "No dealer could be loaded for this address. Check it and try again."));
        e->SetEnabled(true);
    }
}

void DealerLogin::Reflect(Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("loadingScreen", loadingScreen);
    r.Field("errorMessage", errorMessage);
    r.Field("user", user);
    r.Field("loginBtn", loginBtn);
    r.Method("Login", &DealerLogin::Login);
    r.Method("OnLoginFailed", &DealerLogin::OnLoginFailed);
}
