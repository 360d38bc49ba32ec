#pragma once
#include <string>

// The app's version string, as the build names it.
class AppVersion {
public:
    static std::string Get();
};
