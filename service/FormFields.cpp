/*
 * Adds through try_emplace, so a repeated name changes nothing, and looks names up, giving null
 * when absent.
 */
#include "service/FormFields.h"

void FormFields::Add(std::string key, std::string value) {
    _values.try_emplace(std::move(key), std::move(value));
}

const std::string* FormFields::Find(const std::string& key) const {
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}
