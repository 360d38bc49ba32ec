/*
 * Ties a service process to the app's settings and drives the app's frames while a test waits for
 * answers. Start publishes the service's address in the settings, and the destructor takes it out
 * again. Pump is the waiting loop under the other helpers: Reach waits for a start-up step with
 * it, and WalkIntoRoom chains Reach with clicks from the country selector to the room.
 */
#include "ServiceSession.h"

#include <chrono>
#include <thread>

#include "platform/net/CurlTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Settings.h"
#include "platform/ui/UILabel.h"
#include "ui/ButtonTemplate.h"
#include "ui/CountrySelector.h"
#include "ui/DealerSplash.h"

// This body runs before _process is destroyed, so the old transport is replaced before the process
// is told to end and waited for.
ServiceSession::~ServiceSession() {
    if (!_started) return;
    // Kept-alive connections would hold the service's shutdown.
    HttpClient::Current().SetTransport(std::make_unique<CurlTransport>());
    Settings::App().Remove("serviceBaseAddress");
    Settings::App().Remove("textAddress");
}

bool ServiceSession::Available() {
#ifdef SKARVO_SERVICE_EXE
    return true;
#else
    return false;
#endif
}

bool ServiceSession::Start(std::string& error) {
#ifdef SKARVO_SERVICE_EXE
    _process = std::make_unique<ServiceProcess>();
    if (!_process->Start(error)) return false;
    // Set only after a successful start, so a failed one leaves the destructor no settings to
    // remove.
    _started = true;
    Settings::App().Set("serviceBaseAddress", baseAddress());
    Settings::App().Set("textAddress", baseAddress() + "/app/getTexts.aspx");
    return true;
#else
    error = "the reference service is not built";
    return false;
#endif
}

bool ServiceSession::Restart(std::string& error) {
#ifdef SKARVO_SERVICE_EXE
    // Read before the reset below, which destroys the object that holds it.
    const int port = _process ? _process->port() : 0;
    // The old folder (and database) goes with the old process.
    _process.reset();
    _process = std::make_unique<ServiceProcess>(nlohmann::json{{"port", port}});
    return _process->Start(error);
#else
    error = "the reference service is not built";
    return false;
#endif
}

// Asks done before each frame, so a condition that already holds runs no frame. It is asked once
// more after the loop, so a condition with side effects must bear being called again after it was
// true.
bool ServiceSession::Pump(World& world, const std::function<bool()>& done) {
    for (int i = 0; i < 30000 && !done(); ++i) {
        world.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool ServiceSession::Reach(World& world, StartupState::Step step) {
    if (!Pump(world, [step] { return StartupState::Current() == step; })) return false;
    // These frames run without pauses, and the step is not checked again after them.
    for (int i = 0; i < 15; ++i)
        world.Tick();
    return true;
}

GameObject* ServiceSession::CountryButton(World& world, const std::string& name) {
    if (auto* selector = world.FindObjectOfType<CountrySelector>(true))
        for (auto& b : selector->buttons())
            if (b && b->gameObject()->name == name) return b->gameObject();
    return nullptr;
}

bool ServiceSession::WalkIntoRoom(World& world, const std::string& country,
                                  const std::function<void(GameObject*)>& click, std::string& failure) {
    using Step = StartupState::Step;
    // The comma operator sets the failure text first and then returns false.
    if (!Reach(world, Step::CountrySelector)) return failure = "no country selector", false;
    GameObject* button = CountryButton(world, country);
    if (!button) return failure = "no button for " + country, false;
    click(button);
    // A button was found above, so a selector exists; only its popup may still be null.
    GameObject* confirm = world.FindObjectOfType<CountrySelector>(true)->popup.get();
    Transform* confirmButton = confirm ? confirm->transform()->Find("ConfirmButton") : nullptr;
    if (!confirmButton) return failure = "no confirmation for " + country, false;
    click(confirmButton->gameObject());
    if (!Reach(world, Step::Splash)) return failure = "no splash after confirming " + country, false;
    DealerSplash* splash = DealerSplash::instance();
    UILabel* caption = splash ? splash->buttonText.get() : nullptr;
    if (!caption || !caption->transform()->parent()) return failure = "no Start on the splash", false;
    // The press goes to the caption's parent, as the caption is only the label on the button.
    click(caption->transform()->parent()->gameObject());
    // Checked without pumping, so click must itself run the frames that a press needs.
    if (StartupState::Current() != Step::Room) return failure = "the splash's Start did not reach the room", false;
    return true;
}
