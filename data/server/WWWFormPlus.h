#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/server/WWWFormPlusField.h"

class HttpForm;
class Reflector;

namespace Ombrix::ServerUtilities {

// An ordered, editable list of form fields; keys are unique (adding an
// existing key replaces its value in place). Authored objects may hold a
// pre-filled one.
class WWWFormPlus {
public:
    void AddField(const std::string& key, const std::string& value);
    // A null value logs a warning and adds nothing.
    void AddField(const std::string& key, const char* value);
    void AddField(const std::string& key, int32_t value);
    void AddBinaryField(const std::string& key, const std::vector<uint8_t>& value);
    void Update(const std::string& key, const std::string& value) { AddField(key, value); }
    void Remove(const std::string& key);
    bool Contains(const std::string& key) const;

    // The empty text, with an error line unless silenced, when no field has the key.
    std::string GetValue(const std::string& key, bool silenceError = false) const;
    // The bytes of a binary field; nullptr for a text field or (with the
    // same error line) a missing key.
    const std::vector<uint8_t>* GetBytes(const std::string& key, bool silenceError = false) const;

    const std::vector<WWWFormPlusField>& Fields() const { return fields; }

    // Inspection text: "WWWFormPlus:" and one line per field.
    std::string ToString() const;
    // The HTTP client's form, fields in order; binary fields as file data.
    HttpForm ToHttpForm() const;

    void Reflect(Reflector& r) { r.Field("fields", fields); }

private:
    void SetValue(const std::string& key, const std::string& value);
    WWWFormPlusField* Find(const std::string& key);
    const WWWFormPlusField* Find(const std::string& key) const;

    std::vector<WWWFormPlusField> fields;
};

}  // namespace Ombrix::ServerUtilities
