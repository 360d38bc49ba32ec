#pragma once
#include <string>

#include "platform/scene/Reflector.h"

// A display-text key with its fallback, as authored objects hold them.
class DVarString {
public:
    DVarString() = default;
    DVarString(std::string key, std::string fallback) : key(std::move(key)), fallback(std::move(fallback)) {}

    const std::string& Key() const { return key; }
    const std::string& Fallback() const { return fallback; }
    // The current table's text for the key, else the fallback.
    std::string Value() const;
    operator std::string() const { return Value(); }

    void Reflect(Reflector& r) {
        r.Field("key", key);
        r.Field("fallback", fallback);
    }

private:
    std::string key;
    std::string fallback;
};
