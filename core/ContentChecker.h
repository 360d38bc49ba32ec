#pragma once
#include <string>
#include <vector>

class World;

namespace StandardConfigurator {

// Validates authored content: every asset, template and scene under a folder
// loads (known components and fields, no dangling references), and every
// product template carries a draggable.
class ContentChecker {
public:
    explicit ContentChecker(World& world) : _world(world) {}

    // Problems found under the content root, one line each; empty when all is well.
    // Folders named in `skip` (relative to the root) are not content files of the engine.
    std::vector<std::string> Check(const std::vector<std::string>& skip = {"catalogue"});
    int filesChecked() const { return _files; }

private:
    World& _world;
    int _files = 0;
};

}  // namespace StandardConfigurator
