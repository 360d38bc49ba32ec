#pragma once
#include <memory>

namespace StandardConfigurator {

// One undoable change. The code that makes the change builds the command and
// records it with RuntimeUndo; recording does not execute it.
class Command {
public:
    virtual ~Command() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

using CommandPtr = std::shared_ptr<Command>;

}  // namespace StandardConfigurator
