/*
 * Replays a list of commands as one step, skipping null entries; Undo runs backwards because later
 * commands may build on earlier ones.
 */
#include "core/MultiCommand.h"

namespace StandardConfigurator {

void MultiCommand::Undo() {
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        if (*it) (*it)->Undo();
}

void MultiCommand::Redo() {
    for (auto& c : commands)
        if (c) c->Redo();
}

std::string MultiCommand::ToString() const { return name.empty() ? "MultiCommand" : "MultiCommand(" + name + ")"; }

}  // namespace StandardConfigurator
