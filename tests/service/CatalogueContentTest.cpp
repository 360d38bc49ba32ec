// The demo catalogue's files agree with each other: every item number a
// template can produce is priced in every country, and every key the app
// shows has a text in every language.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The tests read the catalogue in the source tree, so a change to its JSON files is checked
// without a copy step.
const fs::path catalogue = fs::path(SKARVO_SOURCE_DIR) / "content" / "catalogue";

// A missing or malformed file does not throw here. Parsing with exceptions off gives a discarded
// value, and the check reports the path. The value is still returned, and looking up a key in it
// then throws, which also fails the test.
json Load(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    json doc = json::parse(text.str(), nullptr, false);
    EXPECT_TRUE(doc.is_object()) << path;
    return doc;
}

// The order of the files is whatever the directory iterator gives, so callers must not depend on
// it. A missing folder throws.
std::vector<json> LoadFolder(const char* name)
{
    std::vector<json> docs;
    for (auto& entry : fs::directory_iterator(catalogue / name))
        if (entry.path().extension() == ".json")
            docs.push_back(Load(entry.path()));
    return docs;
}

// Display-text keys the interface's text binders name.
void BoundKeys(const json& node, std::set<std::string>& keys)
{
    if (node.is_object()) {
        // Looking up an absent key in a const json object is undefined, so contains comes first.
        // The conditional yields a temporary, which the reference keeps alive.
        const json& type = node.contains("type") ? node["type"] : json();
        if (type == "DVarLabel" || type == "DVarColor" || type == "DVarTexture")
            keys.insert(node.value("key", ""));
        // The search also goes on below a binder, so nested ones are found. Numbers, strings and
        // other scalars end the recursion.
        for (auto& [name, child] : node.items())
            BoundKeys(child, keys);
    } else if (node.is_array()) {
        for (auto& child : node)
            BoundKeys(child, keys);
    }
}

// What the item-number components of each product can answer.
std::set<std::string> ProducibleNumbers()
{
    json materials = Load(catalogue / "materials.json");
    // Maps a material code to its price group, which in turn selects the prefix of an item number.
    std::map<std::string, int> groups;
    for (auto& m : materials["materials"])
        groups[m["code"]] = m["priceGroup"];
    json prefixes = materials["prefixes"];
    std::set<std::string> numbers;
    // The document needs a name of its own. Looping straight over Load(...)["products"] would keep
    // a reference into a temporary that may be gone before the first pass.
    json productsDoc = Load(catalogue / "products.json");
    for (auto& p : productsDoc["products"]) {
        const json& item = p["itemNumber"];
        std::string kind = item["kind"];
        if (kind == "standard") {
            for (auto& code : p["materials"]) {
                // JSON object keys are strings, so the group number is converted first: code 81 in
                // group 1 uses the prefix stored under "1". A material missing from materials.json
                // makes at() throw instead of passing as group 0.
                std::string prefix = prefixes[std::to_string(groups.at(code.get<std::string>()))];
                // One number per material the product comes in: prefix, then material code, then
                // the product's own part. The set merges numbers that several products share.
                numbers.insert(prefix + code.get<std::string>() + item["unique"].get<std::string>());
            }
        } else if (kind == "fixed") {
            numbers.insert(item["varenr"].get<std::string>());
        } else if (kind == "bundleFixed") {
            // Each bundle has a complete number of its own, and the materials play no part in it.
            for (auto& b : item["bundles"])
                numbers.insert(b["varenr"].get<std::string>());
        } else {
            // An ignored product adds no number. Any other kind fails with the product's key, so a
            // new kind has to be handled here before its prices count as checked.
            EXPECT_EQ(kind, "ignore") << p["key"];
        }
    }
    return numbers;
}

} // namespace

TEST(DemoCatalogue, MaterialCodesAndPriceGroupsMatchTheSwitchTable)
{
    // The codes are strings and the values price groups. The maps are compared whole, so a missing
    // code, an extra code and a changed group each fail. A deliberate change to materials.json has
    // to be repeated here.
    const std::map<std::string, int> table = {
        {"81", 1}, {"82", 1}, {"15", 2}, {"16", 2}, {"41", 2}, {"31", 2}, {"75", 2}, {"72", 3}, {"80", 3},
        {"85", 3}, {"86", 3}, {"94", 3}, {"95", 3}, {"97", 3}, {"98", 3}, {"99", 3}, {"20", 4}, {"21", 4}};
    std::map<std::string, int> found;
    json materials = Load(catalogue / "materials.json");
    for (auto& m : materials["materials"])
        found[m["code"]] = m["priceGroup"];
    EXPECT_EQ(found, table);
}

TEST(DemoCatalogue, EveryItemNumberIsPricedInEveryCountry)
{
    std::set<std::string> numbers = ProducibleNumbers();
    // Stops the test if few numbers were collected. With an empty set the price check below would
    // pass without checking anything.
    ASSERT_GT(numbers.size(), 100u);
    std::set<int> countries;
    json countriesDoc = Load(catalogue / "countries.json");
    for (auto& c : countriesDoc["countries"])
        countries.insert(c["ID"].get<int>());
    std::set<int> priced;
    for (auto& list : LoadFolder("pricelists")) {
        int country = list["countryID"];
        priced.insert(country);
        // Starts afresh for each list, because the same number is expected again in every other
        // country.
        std::set<std::string> rows;
        for (auto& item : list["items"]) {
            std::string number = item["number"];
            EXPECT_EQ(number.size(), 8u) << number;
            // insert reports false in its second field when the number is already there, which
            // reveals a duplicate row.
            EXPECT_TRUE(rows.insert(number).second) << "duplicate " << number << " in country " << country;
            EXPECT_FALSE(item["name"].get<std::string>().empty()) << number;
            EXPECT_GE(item["price"].get<int>(), 0) << number;
        }
        // The check goes one way: each producible number needs a price, but a list may also hold
        // numbers that no product yields.
        for (auto& n : numbers)
            EXPECT_TRUE(rows.count(n)) << "country " << country << " has no price for " << n;
    }
    // Comparing the sets works both ways: a country without a price list fails, and so does a list
    // for an unknown country.
    EXPECT_EQ(priced, countries);
}

TEST(DemoCatalogue, SeriesProductsExistAndEveryShownKeyHasTextsInEveryLanguage)
{
    std::set<std::string> products;
    std::set<std::string> keys = {"LOADING_PRODUCTS", "POPUP_OK", "POPUP_CANCEL", "CONTINUE", "VALUTA",
                                  "COULD_NOT_FIND_SCENEID", "RETURN_SERIES_TITLE", "RETURN_SERIES_TEXT",
                                  "PRICELIST_VNR", "PRICELIST_COUNT", "PRICELIST_TOTAL", "DRIVERINFO",
                                  "FADERINFO", "EMAIL_SENDBTN", "EMAIL_SENDING", "EMAIL_ERROR", "EMAIL_DONE",
                                  "EMAIL_PRE_TABLE", "EMAIL_TOTAL_PRICE", "EMAIL_POST_TABLE",
                                  "BLOCKED_POSITION_TITLE", "BLOCKED_POSITION", "BLOCKED_POSITION_OK",
                                  "AR_UNAVAILABLE_TITLE", "AR_UNAVAILABLE_TEXT", "CONTROLS_HINT",
                                  "EMAIL_RETRY", "EMAIL_FAILED_CONNECTION", "EMAIL_FAILED_SERVICE",
                                  "EMAIL_FAILED_ADDRESS", "EMAIL_FAILED_BUSY", "EMAIL_FAILED_REFUSED",
                                  "EMAIL_ROOM_LINK", "EMAIL_MODEL_LINK", "PRICELIST_BASKET_FAILED_TITLE", "PRICELIST_BASKET_FAILED",
                                  "PRICELIST_BASKET_RETRY", "PRICELIST_SHOP_NOT_OPENED", "GALLERY_EMPTY",
                                  "OPEN_STORED_ROOM_TITLE", "AUTOSAVE_TITLE", "AUTOSAVE_TEXT", "POPUP_YES",
                                  "POPUP_NO", "DEALER_NOT_FOUND"};
    BoundKeys(Load(catalogue.parent_path() / "ui" / "interface.json"), keys);
    json productsDoc = Load(catalogue / "products.json");
    json materialsDoc = Load(catalogue / "materials.json");
    json seriesDoc = Load(catalogue / "series.json");
    for (auto& p : productsDoc["products"]) {
        products.insert(p["key"].get<std::string>());
        keys.insert(p["key"].get<std::string>());
    }
    for (auto& m : materialsDoc["materials"])
        keys.insert(m["nameKey"].get<std::string>());
    // A gallery entry's name is the key of its caption.
    const json gallery = Load(catalogue / "gallery.json");
    for (auto& e : gallery["entries"])
        keys.insert(e["name"].get<std::string>());
    for (auto& s : seriesDoc["series"])
        for (auto& c : s["categories"]) {
            keys.insert(c["key"].get<std::string>());
            for (auto& p : c["products"])
                EXPECT_TRUE(products.count(p.get<std::string>())) << p;
        }
    auto languages = LoadFolder("texts");
    ASSERT_GE(languages.size(), 2u);
    std::set<std::string> first;
    for (auto& table : languages) {
        std::set<std::string> present;
        for (auto& v : table["variables"])
            present.insert(v["key"].get<std::string>());
        for (auto& k : keys)
            EXPECT_TRUE(present.count(k)) << "language " << table["languageID"] << " lacks " << k;
        // A key only some languages have shows another language's placeholder in the rest.
        if (first.empty())
            first = present;
        EXPECT_EQ(present, first) << "language " << table["languageID"] << " lists other keys than the first";
    }
}

// The interface's labels look their keys up as they wake, before the country's
// texts arrive: the start table the app ships has a text for each.
TEST(DemoCatalogue, EveryKeyTheInterfaceBindsHasAStartText)
{
    std::set<std::string> bound;
    BoundKeys(Load(catalogue.parent_path() / "ui" / "interface.json"), bound);
    ASSERT_FALSE(bound.empty());
    std::set<std::string> start;
    const json table = Load(catalogue.parent_path() / "ui" / "data" / "texts.json");
    for (auto& v : table["data"]["variables"])
        start.insert(v["key"].get<std::string>());
    for (auto& k : bound)
        EXPECT_TRUE(start.count(k)) << "the start texts lack " << k;
}
