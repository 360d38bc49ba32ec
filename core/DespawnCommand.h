#pragma once
#include "core/SpawnCommand.h"

namespace StandardConfigurator {

// The reverse of SpawnCommand: redo takes the product out, undo brings it back.
class DespawnCommand : public SpawnCommand {
public:
    explicit DespawnCommand(Product* product) : SpawnCommand(product) {}

    void Undo() override { Spawn(); }
    void Redo() override { Despawn(); }
};

}  // namespace StandardConfigurator
