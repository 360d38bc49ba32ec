#include "service/FormFields.h"

void FormFields::Add(const std::string& key, const std::string& value)
{
    _values.emplace(key, value);
}

const std::string* FormFields::Find(const std::string& key) const
{
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}
