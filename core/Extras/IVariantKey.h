#pragma once
#include <string>

namespace StandardConfigurator::Extras {

// Names the variant a product is (template plus chosen options).
class IVariantKey {
public:
    virtual ~IVariantKey() = default;
    virtual std::string GetVariantKey() = 0;
};

}  // namespace StandardConfigurator::Extras
