#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/DVarString.h"
#include "catalogue/IResource.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Ref.h"

class UILabel;

// A finish the series is sold in: its two-character code (the registry key and
// the middle of standard item numbers), its price group (1..4, which picks the
// item-number prefix), the engine material its meshes get, a swatch colour and
// a display name holding alternatives separated by '|', longest first.
class SkarvoMaterial : public Asset, public IResource {
    SKARVO_TYPE(SkarvoMaterial, Asset)

public:
    std::string id;
    int32_t priceGroup = 0;
    Ref<Material> material;
    Color color{1, 1, 1, 1};
    DVarString displayName;

    void Reflect(Reflector& r) override;

    std::string FullName() const;
    const std::string& NameKey() const { return displayName.Key(); }
    std::vector<std::string> GetNames() const;
    // The first name, in order of preference, whose text (the name put into
    // `formatString` at "{0}") prints at most `maxWidth` wide on `label`. The
    // label keeps the last text tried; callers set the result afterwards.
    std::string GetFittingName(UILabel* label, float maxWidth) const;
    std::string GetFittingName(UILabel* label, float maxWidth, const std::string& formatString) const;

    static SkarvoMaterial* GetFromID(const std::string& id);
    std::string GetKey() const override { return id; }
};
