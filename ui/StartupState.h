#pragma once
#include <string>

// Where the start-up flow stands, as the app shells and tests ask for it.
class StartupState {
public:
    enum class Step { None, Loading, Error, CountrySelector, DealerLogin, Splash, Room };

    static Step Current();
    static const char* Name(Step step);
    // The step by name ("country-selector", "room"...); false for an unknown name.
    static bool Parse(const std::string& name, Step& step);
    // The flow waits for the user (a choice, a retry, the splash) or shows the room.
    static bool WaitsForUser(Step step);
};
