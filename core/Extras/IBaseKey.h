#pragma once
#include <string>

namespace StandardConfigurator::Extras {

// Names the base product a variant belongs to.
class IBaseKey {
public:
    virtual ~IBaseKey() = default;
    virtual std::string GetBaseKey() = 0;
};

}  // namespace StandardConfigurator::Extras
