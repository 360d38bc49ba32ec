#pragma once
#include <string>

class Reflector;

// A display-text key with the text to show while the table has no entry for
// it (the same pair as the display-text layer's DVarString, which builds on
// this layer): a product's catalogue key and name, a material's name.
class CatalogueText {
public:
    CatalogueText() = default;
    CatalogueText(std::string key, std::string fallback) : key(std::move(key)), fallback(std::move(fallback)) {}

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
