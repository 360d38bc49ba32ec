#pragma once
#include <string>

// The room's record at the service: the id it was last stored under or
// opened from, and the address it was mailed to (empty when it was opened).
// Run-long; emptied when the world ends.
class StoredScene {
public:
    static const std::string& id();
    static const std::string& customer();
    static void Opened(const std::string& sceneId);
    static void Mailed(const std::string& sceneId, const std::string& address);
};
