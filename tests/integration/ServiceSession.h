#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ServiceProcess.h"
#include "ui/StartupState.h"

class GameObject;
class World;

// The reference service started for one test, with the app's settings
// pointing at it for as long as the session lives; the app's HTTP client
// gets a fresh transport when it goes.
class ServiceSession {
public:
    ServiceSession() = default;
    ~ServiceSession();
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // False when this build has no service to start.
    static bool Available();
    bool Start(std::string& error);
    // The service goes away, and comes back on the same port (a fresh database).
    void Stop() {
        if (_process) _process->Stop();
    }
    bool Restart(std::string& error);

    std::string baseAddress() const { return _process ? _process->baseAddress() : std::string(); }
    // Where the service writes the mails it sends.
    std::string outbox() const { return _process ? _process->OutboxPath() : std::string(); }
    // Its config file, for commands run beside it (an import).
    std::string configPath() const { return _process ? _process->ConfigPath() : std::string(); }

    // Runs frames in real time until `done` (at most about 30 s): the HTTP
    // client answers between frames.
    static bool Pump(World& world, const std::function<bool()>& done);
    // Pumps until the start-up flow is at `step`, then lets its fades finish.
    static bool Reach(World& world, StartupState::Step step);
    // The country selector's button for `name`, or null.
    static GameObject* CountryButton(World& world, const std::string& name);
    // The start-up walk of a first run: to the country selector, `country`
    // chosen and confirmed, and from the splash into the room. `click` presses
    // on a widget as a person does (the test's pointer). False, with the step
    // that failed, when the room is not reached.
    static bool WalkIntoRoom(World& world, const std::string& country, const std::function<void(GameObject*)>& click,
                             std::string& failure);

private:
    std::unique_ptr<ServiceProcess> _process;
    bool _started = false;
};
