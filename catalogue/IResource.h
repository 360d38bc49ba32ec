#pragma once
#include <string>

// Something the resource registry knows by a text key: a furniture template
// or a material. The key "ignore" keeps an object out of the registry.
class IResource {
public:
    virtual ~IResource() = default;
    virtual std::string GetKey() const = 0;
};
