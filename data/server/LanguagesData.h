#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Reflector.h"

// The languages the service has display texts for.
struct LanguagesData {
    struct Language {
        std::string name;
        int32_t ID = 0;
        std::string code;  // "da", "en-GB"; empty from services that send none

        void Reflect(Reflector& r) {
            r.Field("name", name);
            r.Field("ID", ID);
            r.Field("code", code);
        }
    };

    std::vector<Language> language;

    void Reflect(Reflector& r) { r.Field("language", language); }
};
