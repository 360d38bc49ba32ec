// The desktop configurator: a window onto the showroom, or one headless
// frame to a file with --screenshot.
#include <cstdio>

#include "app/AppOptions.h"
#include "app/AppShell.h"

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
    AppShell shell(options, SKARVO_DEFAULT_CONTENT);
    return shell.Run();
}
