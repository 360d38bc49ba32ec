#include "service/ServiceAnswer.h"

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

std::string ServiceAnswer::Success(ordered_json payload)
{
    ordered_json answer = {{"success", true}, {"status", "OK"}};
    if (payload.is_object())
        for (auto& [key, value] : payload.items())
            answer[key] = std::move(value);
    // Stored texts are not trusted to be valid UTF-8; never throw over them.
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ServiceAnswer::Failure(const std::string& status)
{
    ordered_json answer = {{"success", false}, {"status", status}};
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
