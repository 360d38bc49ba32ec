#pragma once
#include <functional>

#include "core/Command.h"

namespace StandardConfigurator {

// The same callback for undo and redo: suits toggles.
class ActionCommand : public Command {
public:
    explicit ActionCommand(std::function<void()> action) : action(std::move(action)) {}

    std::function<void()> action;

    void Undo() override {
        if (action) action();
    }
    void Redo() override {
        if (action) action();
    }
};

}  // namespace StandardConfigurator
