/*
 * Works out the start-up step from the windows and screens that are up at the moment of the call;
 * nothing is stored. One table of names serves both Name and Parse.
 */
#include "ui/StartupState.h"

#include "ui/CountrySelector.h"
#include "ui/DealerLogin.h"
#include "ui/DealerSplash.h"
#include "ui/LoadingScreen.h"
#include "ui/WindowBase.h"

namespace {
struct Named {
    StartupState::Step step;
    const char* name;
};
// A Step without a row here is named "none" and cannot be parsed, so a new step needs its own row.
constexpr Named kNames[] = {{StartupState::Step::None, "none"},
                            {StartupState::Step::Loading, "loading"},
                            {StartupState::Step::Error, "error"},
                            {StartupState::Step::CountrySelector, "country-selector"},
                            {StartupState::Step::DealerLogin, "dealer-login"},
                            {StartupState::Step::Splash, "splash"},
                            {StartupState::Step::Room, "room"}};
}  // namespace

StartupState::Step StartupState::Current() {
    LoadingScreen* loading = LoadingScreen::instance();
    if (!loading) return Step::None;
    // Order decides: an open selector or login wins over a loading screen visible at the same
    // time. A null window fails both casts and falls through.
    WindowBase* window = WindowBase::current();
    if (dynamic_cast<CountrySelector*>(window)) return Step::CountrySelector;
    if (dynamic_cast<DealerLogin*>(window)) return Step::DealerLogin;
    // Tested before Loading, which would otherwise match as well.
    if (loading->errorShown() && loading->visible()) return Step::Error;
    if (loading->visible()) return Step::Loading;
    if (DealerSplash* splash = DealerSplash::instance(); splash && splash->visible()) return Step::Splash;
    return Step::Room;
}

const char* StartupState::Name(Step step) {
    for (const Named& n : kNames)
        if (n.step == step) return n.name;
    return "none";
}

// An unknown name leaves step untouched.
bool StartupState::Parse(const std::string& name, Step& step) {
    for (const Named& n : kNames)
        if (name == n.name) {
            step = n.step;
            return true;
        }
    return false;
}

bool StartupState::WaitsForUser(Step step) {
    return step != Step::None && step != Step::Loading;
}
