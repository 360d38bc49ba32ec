#pragma once
#include "core/Command.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class Product;

// Brings a product into the room (redo) or takes it out (undo). Taking it out
// only deactivates it and releases its snap point or surface, so the same
// object can come back.
class SpawnCommand : public Command {
public:
    explicit SpawnCommand(Product* product);

    Ref<Product> product;

    void Undo() override { Despawn(); }
    void Redo() override { Spawn(); }

    void Spawn();
    void Despawn();
};

}  // namespace StandardConfigurator
