#pragma once
#include <string>

// An object the resource registry can find by a text key (product templates,
// materials). The key "ignore" keeps an object out of the registry.
class IResource {
public:
    virtual ~IResource() = default;
    virtual std::string GetKey() const = 0;
};
