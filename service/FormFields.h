#pragma once

#include <map>
#include <string>

// The form fields of one request by name, url-encoded and multipart alike.
// A repeated name keeps its first value.
class FormFields {
public:
    void Add(std::string key, std::string value);
    const std::string* Find(const std::string& key) const;
    size_t Size() const { return _values.size(); }
    bool operator==(const FormFields& other) const = default;

private:
    std::map<std::string, std::string> _values;
};
