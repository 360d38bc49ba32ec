// The desktop configurator: a window onto the showroom, or one headless
// frame to a file with --screenshot.
#include <cstdio>

#include "app/AppOptions.h"
#include "app/AppShell.h"
#include "app/RoomModel.h"
#include "platform/scene/World.h"
#include "ui/PricelistWindow.h"

int main(int argc, char** argv) {
    AppOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        std::fprintf(stderr, "skarvo: %s\n%s", error.c_str(), AppOptions::Usage("skarvo").c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", AppOptions::Usage("skarvo").c_str());
        return 0;
    }
    // The price list's 3D model goes to a new file on the desktop.
    PricelistWindow::modelWriter() = [](std::string& where, std::string& error) {
        World* world = World::CurrentOrNull();
        if (!world) {
            error = "no room is open";
            return false;
        }
        where = RoomModel::DefaultPath();
        return RoomModel::Write(*world, where, RoomModel::Options{}, error);
    };
    AppShell shell(options, SKARVO_DEFAULT_CONTENT);
    return shell.Run();
}
