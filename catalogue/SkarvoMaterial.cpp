/*
 * Supplies a finish's reflected fields and picks which of its display names to show. GetNames
 * splits the text of displayName again on every call, and both FullName and the fitting search
 * build on it, so no parsed names are kept here. The fitting search measures by writing each
 * candidate into the caller's label, so calling it changes that label.
 */
#include "catalogue/SkarvoMaterial.h"

#include "catalogue/CatalogueServices.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "platform/ui/UILabel.h"

SKARVO_DEFINE_TYPE(SkarvoMaterial)

namespace {
std::string Format(const std::string& format, const std::string& name) {
    std::string out;
    const std::string placeholder = "{0}";
    size_t from = 0;
    // The search moves on in the format string and never in the output, so a name that itself
    // contains "{0}" is not expanded again.
    for (size_t at = format.find(placeholder); at != std::string::npos; at = format.find(placeholder, from)) {
        out.append(format, from, at - from);
        out += name;
        from = at + placeholder.size();
    }
    out.append(format, from, std::string::npos);
    return out;
}
}  // namespace

void SkarvoMaterial::Reflect(Reflector& r) {
    Asset::Reflect(r);
    r.Field("id", id);
    r.Field("priceGroup", priceGroup);
    r.Field("material", material);
    r.Field("color", color);
    r.Field("displayName", displayName);
}

std::vector<std::string> SkarvoMaterial::GetNames() const {
    std::vector<std::string> names;
    const std::string text = displayName.Value();
    size_t from = 0;
    // The last piece ends at text.size(), which puts `from` one past it and stops the loop. Empty
    // pieces are dropped: "A||B" gives "A" and "B".
    while (from <= text.size()) {
        size_t bar = text.find('|', from);
        if (bar == std::string::npos) bar = text.size();
        if (bar > from) names.push_back(text.substr(from, bar - from));
        from = bar + 1;
    }
    return names;
}

std::string SkarvoMaterial::FullName() const {
    std::vector<std::string> names = GetNames();
    return names.empty() ? displayName.Fallback() : names.front();
}

std::string SkarvoMaterial::GetFittingName(UILabel* label, float maxWidth) const {
    return GetFittingName(label, maxWidth, "{0}");
}

std::string SkarvoMaterial::GetFittingName(UILabel* label, float maxWidth, const std::string& formatString) const {
    std::vector<std::string> names = GetNames();
    if (names.empty()) return displayName.Fallback();
    if (!label) return names.front();
    for (const std::string& name : names) {
        label->SetText(Format(formatString, name));
        // The size read next must belong to the text just set, so the label has to process it
        // first.
        label->ProcessText();
        if (label->printedSize().x <= maxWidth) return name;
    }
    Log::Warning("Didn't fit in label: " + names.front() + " / " + std::to_string(names.size()), this);
    // Even when nothing fits, the caller gets a usable name, the last alternative, rather than an
    // empty string.
    return names.back();
}

SkarvoMaterial* SkarvoMaterial::GetFromID(const std::string& id) { return CatalogueServices::FindMaterial(id); }
