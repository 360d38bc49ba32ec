/*
 * Finds the loaded face for a font asset or for the built-in defaults, after turning a relative
 * path into a full one through the current world's asset store.
 */
#include "platform/ui/UIFont.h"

#include "platform/scene/AssetStore.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UIFontFace.h"

SKARVO_DEFINE_TYPE(UIFont)

void UIFont::Reflect(Reflector& r) {
    Asset::Reflect(r);
    r.Field("regularPath", regularPath);
    r.Field("boldPath", boldPath);
}

std::string UIFont::Resolve(const std::string& path) {
    // Empty and absolute paths pass unchanged, as does a relative one while there is no world.
    if (path.empty() || path[0] == '/') return path;
    World* world = World::CurrentOrNull();
    return world ? world->assets().FullPath(path) : path;
}

UIFontFace* UIFont::FaceOf(const UIFont* font, bool bold) {
    std::string path = font ? (bold ? font->boldPath : font->regularPath) : (bold ? kDefaultBold : kDefaultRegular);
    UIFontFace* face = UIFontFace::Get(Resolve(path));
    // A font without its own bold file still draws its bold runs.
    if (!face && bold) return FaceOf(font, false);
    // Null when the regular face can't be had either; the bold retry passes false, so it happens
    // once at most.
    return face;
}
