#pragma once
#include <string>

#include "data/text/DVarData.h"
#include "data/text/DVarType.h"
#include "platform/math/Color.h"
#include "platform/scene/Event.h"

class DVarContainer;

// Display texts and values looked up by key with a fallback, from the table
// of the display-text container. Every lookup of a missing key logs a
// warning and gives the fallback; so does a value that does not parse.
class DVar {
public:
    using Type = DVarType;

    // Raised after each successful download of the container; binders listen.
    static Event<>& onDataLoaded();

    // The container in use; when none is set, the first loaded one.
    static DVarContainer* container();
    static void SetContainer(DVarContainer* value);

    static std::string GetString(const std::string& key, const std::string& fallback);
    static bool GetBool(const std::string& key, bool fallback);
    static int32_t GetInt(const std::string& key, int32_t fallback);
    static float GetFloat(const std::string& key, float fallback);
    static Color GetColor(const std::string& key, const Color& fallback);
    static Type GetVarType(const std::string& key);
    static const DVarData::Variable* GetVariable(const std::string& key);
};
