#pragma once
#include <string>

// The web shell's side of the host page: calls into the embedding page.
class IHostPageBridge {
public:
    virtual ~IHostPageBridge() = default;
    // A page function called by name with one text argument.
    virtual void CallFunction(const std::string& name, const std::string& argument) = 0;
    // A script text run in the page.
    virtual void RunScript(const std::string& script) = 0;
};
