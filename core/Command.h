#pragma once
#include <memory>
#include <string>

namespace StandardConfigurator {

// One undoable change. The code that makes the change builds the command and
// records it with RuntimeUndo; recording does not execute it.
class Command {
public:
    virtual ~Command() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;

    // The step as the undo button names it ("move Wall module 70 cm"); empty when unnamed.
    std::string description;
    // A removal: the room offers to take it back at once.
    bool removal = false;
};

using CommandPtr = std::shared_ptr<Command>;

}  // namespace StandardConfigurator
