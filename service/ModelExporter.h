#pragma once

#include <string>

// Builds the glTF binary of a scene snapshot by running the configurator's
// own exporter program (`skarvo --export-model`) with a fixed argument list,
// no shell, in a private temporary folder that is also its home. Blocking:
// call it off the event loop.
class ModelExporter {
public:
    struct Options {
        std::string program;     // the exporter; empty: "skarvo" beside this program
        std::string contentDir;  // its --content; empty: its own default
        int timeoutSeconds = 30;
        long long maxBytes = 64LL * 1024 * 1024;
    };

    explicit ModelExporter(Options options);

    // False with a reason (for the log) on a failed, too slow or too large build.
    bool Build(const std::string& sceneData, std::string& glb, std::string& error) const;

    const std::string& program() const { return _options.program; }

private:
    int RunProgram(const std::string& folder, std::string& error) const;

    Options _options;
};
