#pragma once
#include <string>

class Reflector;

// A display-text key with the text to show while the table has no entry for
// it, as authored objects hold them: a product's catalogue key and name, a
// material's name, the texts of windows. The table lives in a layer above, so
// the lookup goes through the text slot of CatalogueServices.
class DVarString {
public:
    DVarString() = default;
    DVarString(std::string key, std::string fallback) : key(std::move(key)), fallback(std::move(fallback)) {}

    const std::string& Key() const { return key; }
    const std::string& Fallback() const { return fallback; }
    // The text of the current table, or the fallback.
    std::string Value() const;
    operator std::string() const { return Value(); }

    void Reflect(Reflector& r);

private:
    std::string key;
    std::string fallback;
};
