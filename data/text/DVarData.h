#pragma once
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/text/DVarType.h"
#include "platform/math/Color.h"
#include "platform/scene/Reflector.h"

// The display-text table of one language, as the service delivers it.
class DVarData {
public:
    class Variable {
    public:
        std::string key;
        std::string value;
        DVarType type = DVarType::String;

        Variable() = default;
        Variable(std::string key_, std::string value_, DVarType type_ = DVarType::String)
            : key(std::move(key_)), value(std::move(value_)), type(type_) {}

        const std::string& StringValue() const { return value; }
        void SetStringValue(const std::string& v) { value = v; }

        // Parsed reads: false, 0, 0 or white when the text does not parse.
        bool BoolValue() const;
        int32_t IntValue() const;
        float FloatValue() const;
        Color ColorValue() const;
        // Writes store the text form: True/False, decimal, "#RRGGBBAA".
        void SetBoolValue(bool v);
        void SetIntValue(int32_t v);
        void SetFloatValue(float v);
        void SetColorValue(const Color& v);

        bool TryGetBoolValue(bool& out) const;
        bool TryGetIntValue(int32_t& out) const;
        bool TryGetFloatValue(float& out) const;
        bool TryGetColorValue(Color& out) const;

        // "DVar(KEY, String)".
        std::string ToString() const;

        const std::string& internalID() const { return _internalID; }
        // After reading: a set internal id replaces the key.
        void OnAfterDeserialize();

        void Reflect(Reflector& r) {
            r.Field("key", key);
            r.Field("value", value);
            r.Field("type", type);
            r.Field("internalID", _internalID);
        }

    private:
        std::string _internalID;
    };

    std::vector<Variable> variables;

    // The variable under `key`; nullptr with the warning "DVar: No value
    // found for key: KEY" when there is none. A key listed twice answers
    // with its first entry.
    const Variable* GetVariable(const std::string& key) const;
    // Rebuilds the lookup index (after editing `variables`).
    void Recache() const;

    void OnAfterDeserialize();

    void Reflect(Reflector& r) { r.Field("variables", variables); }

private:
    mutable std::optional<std::unordered_map<std::string, size_t>> _cache;
};
