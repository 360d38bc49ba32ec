#pragma once
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalogue/CatalogueCategory.h"

class SkarvoMaterial;
class SkarvoProduct;

// What the furniture layer needs from the layers above it (display texts, the
// resource registry, the dealer's data, the inspector, the popup), as slots
// those layers fill in when they start. An empty slot gives the built-in
// answer: the fallback text, no exclusions, no categories, nothing shown; the
// registry falls back to the templates and materials of the content folder.
// The slots are process-wide and outlive worlds; Reset() empties them.
class CatalogueServices {
public:
    using TextLookup = std::function<std::string(const std::string& key, const std::string& fallback)>;
    using MaterialLookup = std::function<SkarvoMaterial*(const std::string& key)>;
    using ProductLookup = std::function<SkarvoProduct*(const std::string& key)>;
    using ExclusionSet = std::function<const std::unordered_set<std::string>*()>;
    using CategoryList = std::function<std::vector<CatalogueCategory>()>;
    using PopupFn = std::function<void(const std::string& title, const std::string& text, const std::string& button)>;

    // Display text of a key (DVar.GetString).
    static inline TextLookup textLookup;
    // Registry lookups; silent when the key is missing (TryGetReference).
    static inline MaterialLookup materialLookup;
    static inline ProductLookup productLookup;
    // Name keys of the materials the dealer does not offer, or null.
    static inline ExclusionSet materialExcludes;
    // Categories of the current series.
    static inline CategoryList currentCategories;
    // Upward calls; each does nothing while its slot is empty.
    static inline std::function<void(SkarvoProduct*)> inspectProduct;
    static inline std::function<void()> refreshAccessorySwitches;
    static inline std::function<void()> refreshMeasurer;
    static inline PopupFn showPopup;
    // Whether the room is on screen, no start-up screen over it (empty: it is).
    static inline std::function<bool()> roomShown;

    static std::string GetText(const std::string& key, const std::string& fallback);
    static SkarvoMaterial* FindMaterial(const std::string& key);
    static SkarvoProduct* FindProduct(const std::string& key);
    static bool HasMaterialExcludes();
    static bool IsMaterialExcluded(const std::string& nameKey);
    static std::vector<CatalogueCategory> CurrentCategories();
    static void InspectProduct(SkarvoProduct* product);
    static void RefreshAccessorySwitches();
    static void RefreshMeasurer();
    static void ShowPopup(const std::string& title, const std::string& text, const std::string& button);
    static bool RoomShown();

    // Content folders the built-in registry loads (relative to the content root).
    static inline std::string materialFolder = "materials";
    static inline std::string templateFolder = "templates";
    // Forgets what the built-in registry found, so it looks again.
    static void ClearDefaultRegistry();
    static void Reset();
};
