#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Command.h"

namespace StandardConfigurator {

// The one undo history of the run, shared by all scenes, with its redo list.
// Callers clear it whenever the room is replaced.
class RuntimeUndo {
public:
    static constexpr int maxSteps = 20;

    // Appends without executing; drops the oldest step beyond maxSteps and empties the redo list.
    static void Record(CommandPtr command);
    static void Undo();
    static void Redo();
    static void ClearHistory(bool clearUndo = true, bool clearRedo = true);

    static size_t undoCount() { return undoHistory.size(); }
    static size_t redoCount() { return redoHistory.size(); }
    // The step Undo() and Redo() would take; null when there is none.
    static const Command* nextUndo() { return undoHistory.empty() ? nullptr : undoHistory.back().get(); }
    static const Command* nextRedo() { return redoHistory.empty() ? nullptr : redoHistory.back().get(); }
    // Grows by one with every record, undo, redo and clearing: the room has
    // changed when it differs from a value read before.
    static uint64_t changes() { return changeCount; }

private:
    static std::vector<CommandPtr> undoHistory;  // oldest first
    static std::vector<CommandPtr> redoHistory;  // oldest first
    static inline uint64_t changeCount = 0;
};

}  // namespace StandardConfigurator
