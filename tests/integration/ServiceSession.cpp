#include "ServiceSession.h"

#include <chrono>
#include <thread>

#include "platform/scene/World.h"
#include "platform/system/Settings.h"

ServiceSession::~ServiceSession() {
    if (!_started) return;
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

bool ServiceSession::Pump(World& world, const std::function<bool()>& done) {
    for (int i = 0; i < 30000 && !done(); ++i) {
        world.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}
