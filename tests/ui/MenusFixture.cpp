/*
 * Answers the start-up requests from a fake service, so the menus can be reached in-process. The
 * constructor registers the answers, with the dealer record built from the catalogue's series
 * file. Build then stores a country, starts the room, ticks until the start-up flow reports the
 * room step and looks up the menus.
 */
#include "MenusFixture.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/system/StoredSettings.h"
#include "ui/LoadingScreen.h"
#include "ui/StartupState.h"

namespace {
const char* const kOk = R"({"success": true, "status": "OK"})";

// The dealer record of the demo catalogue, with the series the service seeds.
std::string DealerAnswer() {
    std::ifstream in(SKARVO_SOURCE_DIR "/content/catalogue/series.json");
    // Parsing throws when the file is missing or malformed, which stops the fixture from being
    // constructed.
    const nlohmann::json seeded = nlohmann::json::parse(in);
    nlohmann::json answer = {{"success", true}, {"status", "OK"}, {"name", "Showroom"}, {"countryID", 1}};
    for (const auto& s : seeded["series"]) {
        nlohmann::json series = {{"serieID", s["serieID"]}, {"key", s["key"]}, {"categories", nlohmann::json::array()}};
        for (const auto& c : s["categories"]) {
            nlohmann::json category = {{"key", c["key"]}, {"products", nlohmann::json::array()}};
            // A plain key becomes an object: "FLOOR_MODULE_70" turns into {"key":
            // "FLOOR_MODULE_70", "materials": []}.
            for (const auto& p : c["products"])
                category["products"].push_back({{"key", p}, {"materials", nlohmann::json::array()}});
            series["categories"].push_back(category);
        }
        answer["series"].push_back(series);
    }
    return answer.dump();
}
}  // namespace

MenusFixture::MenusFixture() {
    service.OnJson("/app/getCountries.aspx", R"({"success": true, "status": "OK", "country": [
        {"name": "Danmark", "ID": 1, "dealerMail": "showroom@skarvo.example", "languageID": 1}]})");
    service.OnJson("/app/getLanguages.aspx", kOk);
    service.OnJson("/app/getDealer.aspx", DealerAnswer());
    service.OnJson("/app/getPricelist.aspx", kOk);
    service.OnJson("/app/getSceneGallery.aspx", kOk);
    service.OnJson("/app/getTexts.aspx", kOk);
}

bool MenusFixture::Build(bool withRenderer) {
    // Must come before StartRoom, which starts the start-up flow. The 1 matches the ID of Danmark
    // in the countries answer and the dealer's countryID.
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    if (!StartRoom(withRenderer)) return false;
    // StartRoom returns before the flow has finished, so the menus are looked up only once the
    // room step is reached.
    if (!TickUntil(
            world,
            [] {
                return StartupState::Current() == StartupState::Step::Room;
            },
            400)) {
        ADD_FAILURE() << "the start-up flow did not reach the room";
        return false;
    }
    if (!FindMenus()) return false;
    Run(0.5f);
    return true;
}
