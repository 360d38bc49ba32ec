#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Reflector.h"

// The country list: every country the app offers, in the service's order.
struct CountriesData {
    struct Country {
        std::string name;
        int32_t ID = 0;
        std::string dealerMail;
        int32_t languageID = 0;  // -1: no display texts for this country

        void Reflect(Reflector& r) {
            r.Field("name", name);
            r.Field("ID", ID);
            r.Field("dealerMail", dealerMail);
            r.Field("languageID", languageID);
        }
    };

    std::vector<Country> country;

    void Reflect(Reflector& r) { r.Field("country", country); }
};
