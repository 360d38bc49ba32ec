#pragma once

#include <map>
#include <string>

// The form fields of one request by name, url-encoded and multipart alike.
// A repeated name keeps its first value.
class FormFields {
public:
    void Add(const std::string& key, const std::string& value);
    const std::string* Find(const std::string& key) const;

private:
    std::map<std::string, std::string> _values;
};
