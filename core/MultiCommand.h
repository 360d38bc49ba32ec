#pragma once
#include <string>
#include <vector>

#include "core/Command.h"

namespace StandardConfigurator {

// Several commands as one undo step: undone last to first, redone first to last.
class MultiCommand : public Command {
public:
    explicit MultiCommand(std::vector<CommandPtr> commands) : commands(std::move(commands)) {}
    MultiCommand(std::string name, std::vector<CommandPtr> commands)
        : commands(std::move(commands)), name(std::move(name)) {}

    std::vector<CommandPtr> commands;

    void Add(const std::vector<CommandPtr>& more) { commands.insert(commands.end(), more.begin(), more.end()); }
    void Add(CommandPtr command) { commands.push_back(std::move(command)); }

    void Undo() override;
    void Redo() override;
    std::string ToString() const;

private:
    std::string name;
};

}  // namespace StandardConfigurator
