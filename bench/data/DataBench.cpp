/*
 * Times reading two server answers with JsonRecordReader and looking up values in the loaded
 * tables. The answers are composed from the shipped catalogue files and turned into text before
 * the loops, so file access and composing are not measured. The lookup benchmarks first fill a
 * container through the same reader, then query it repeatedly.
 */
#include <benchmark/benchmark.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "data/server/JsonRecordReader.h"
#include "data/server/Pricelist.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using namespace Ombrix::ServerUtilities;

namespace {

// An unreadable or malformed file gives a discarded JSON value instead of an exception.
nlohmann::json Catalogue(const std::string& file) {
    std::ifstream in(std::string(SKARVO_SOURCE_DIR) + "/content/catalogue/" + file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The service's answers for country 1, as they arrive.
std::string PricelistAnswer() {
    // The rows get running IDs from 1 in file order, and the file's "items" array becomes the
    // answer's "item", the name the record uses for its rows.
    nlohmann::json items = nlohmann::json::array();
    int id = 0;
    nlohmann::json file = Catalogue("pricelists/1.json");
    for (auto& i : file["items"])
        items.push_back({{"name", i["name"]}, {"ID", ++id}, {"countryID", 1}, {"number", i["number"]},
                         {"price", i["price"]}, {"sap", i["sap"]}});
    return nlohmann::json{{"success", true}, {"status", "OK"}, {"item", items}}.dump();
}

// The status fields are added to the parsed file itself, so its own content is passed on
// unchanged.
std::string TextsAnswer() {
    nlohmann::json answer = Catalogue("texts/1.json");
    answer["success"] = true;
    answer["status"] = "OK";
    return answer.dump();
}

void BM_ReadPricelistAnswer(benchmark::State& state) {
    World world;
    std::string body = PricelistAnswer();
    for (auto _ : state) {
        // A fresh record in each pass keeps rows from an earlier read out of the measurement.
        PricelistData record;
        std::string error;
        benchmark::DoNotOptimize(JsonRecordReader::Read(body, record, error));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ReadPricelistAnswer);

void BM_ReadTextsAnswer(benchmark::State& state) {
    World world;
    std::string body = TextsAnswer();
    for (auto _ : state) {
        DVarData record;
        std::string error;
        benchmark::DoNotOptimize(JsonRecordReader::Read(body, record, error));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ReadTextsAnswer);

// A label lookup: what every binder does when a table arrives.
void BM_DisplayTextLookup(benchmark::State& state) {
    World world;
    auto* texts = world.assets().Create<DVarContainer>("texts");
    std::string error;
    JsonRecordReader::Read(TextsAnswer(), texts->data, error);
    std::vector<std::string> keys;
    // The keys come from the loaded table, so each lookup asks for an existing entry. At least one
    // is needed, because the loop takes the index modulo their count.
    for (auto& v : texts->data.variables) keys.push_back(v.key);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(DVar::GetString(keys[i++ % keys.size()], ""));
}
BENCHMARK(BM_DisplayTextLookup);

// The price of the last row: the longest walk through the list.
void BM_PriceLookupWorstCase(benchmark::State& state) {
    World world;
    auto* pricelist = world.assets().Create<Pricelist>("pricelist");
    std::string error;
    JsonRecordReader::Read(PricelistAnswer(), pricelist->data, error);
    // The list must not be empty, as back() has no defined result then.
    std::string last = pricelist->data.item.back().number;
    for (auto _ : state) benchmark::DoNotOptimize(pricelist->GetPrice(last));
}
BENCHMARK(BM_PriceLookupWorstCase);

}  // namespace
