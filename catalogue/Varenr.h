#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/scene/Component.h"

class SkarvoProduct;

// An item-number component on a furniture product. A product asks its
// components in order and takes the first answer that is not none; "n/a"
// stops the search and marks the product as not priced.
class Varenr : public Component {
    SKARVO_TYPE(Varenr, Component)

public:
    static constexpr const char* kNotPriced = "n/a";

    virtual std::optional<std::string> GetValue(SkarvoProduct* product) = 0;
    // How many placed units one item number covers.
    virtual int32_t GetBundleAmount(SkarvoProduct* product) { return 1; }

    // Authoring aid: logs the item number of the product on this object.
    void DebugVarenr();
};
