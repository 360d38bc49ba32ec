#include "core/RuntimeUndo.h"

#include "platform/scene/World.h"

namespace StandardConfigurator {

std::vector<CommandPtr> RuntimeUndo::undoHistory;
std::vector<CommandPtr> RuntimeUndo::redoHistory;

namespace {
// The commands point at scene objects of the ending world.
const bool g_reset = (World::AddResetHook([] { RuntimeUndo::ClearHistory(true, true); }), true);
}  // namespace

void RuntimeUndo::Record(CommandPtr command) {
    if (!command) return;
    ++changeCount;
    undoHistory.push_back(std::move(command));
    if (undoHistory.size() > static_cast<size_t>(maxSteps)) undoHistory.erase(undoHistory.begin());
    redoHistory.clear();
}

void RuntimeUndo::Undo() {
    if (undoHistory.empty()) return;
    // Taken off first, so a command that records or clears while undoing
    // cannot make the lists lose or repeat it.
    CommandPtr command = std::move(undoHistory.back());
    undoHistory.pop_back();
    ++changeCount;
    command->Undo();
    redoHistory.push_back(std::move(command));
}

void RuntimeUndo::Redo() {
    if (redoHistory.empty()) return;
    CommandPtr command = std::move(redoHistory.back());
    redoHistory.pop_back();
    ++changeCount;
    command->Redo();
    undoHistory.push_back(std::move(command));
}

void RuntimeUndo::ClearHistory(bool clearUndo, bool clearRedo) {
    ++changeCount;
    if (clearUndo) undoHistory.clear();
    if (clearRedo) redoHistory.clear();
}

}  // namespace StandardConfigurator
