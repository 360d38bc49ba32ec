#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Reflector.h"

// Every priced item of one country.
struct PricelistData {
    struct Product {
        std::string name;
        int32_t ID = 0;
        int32_t countryID = 0;
        std::string number;  // item number, compared exactly
        int32_t price = 0;   // whole currency units
        std::string sap;     // second article code, shown after the number when set

        void Reflect(Reflector& r) {
            r.Field("name", name);
            r.Field("ID", ID);
            r.Field("countryID", countryID);
            r.Field("number", number);
            r.Field("price", price);
            r.Field("sap", sap);
        }
    };

    std::vector<Product> item;

    void Reflect(Reflector& r) { r.Field("item", item); }
};
