/*
 * Keeps the current scene id and mail address in file-level strings, which a world reset hook
 * clears.
 */
#include "data/scene/StoredScene.h"

#include "platform/scene/World.h"

namespace {
std::string g_id;
std::string g_customer;

const bool g_resetHook = [] {
    World::AddResetHook([] {
        g_id.clear();
        g_customer.clear();
    });
    return true;
}();
}  // namespace

const std::string& StoredScene::id() {
    return g_id;
}

const std::string& StoredScene::customer() {
    return g_customer;
}

void StoredScene::Opened(const std::string& sceneId) {
    g_id = sceneId;
    // An address left from an earlier mailing would otherwise appear to belong to the scene just
    // opened.
    g_customer.clear();
}

void StoredScene::Mailed(const std::string& sceneId, const std::string& address) {
    g_id = sceneId;
    g_customer = address;
}
