#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

// The JSON envelope: "success" and "status" beside the payload's members.
class ServiceAnswer {
public:
    static std::string Success(nlohmann::ordered_json payload);
    static std::string Failure(const std::string& status);
};
