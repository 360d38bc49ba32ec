// Every endpoint handler on an in-memory database seeded with the demo
// catalogue. The first byte picks the endpoint; with the second byte odd the
// form is signed correctly (text up to the first line feed as token source),
// so the checks behind the token are reached too.
#include "platform/system/Log.h"
#include "platform/system/TokenHash.h"
#include "platform/system/UrlEscape.h"
#include "service/AnswerCache.h"
#include "service/CatalogueImporter.h"
#include "service/DatabasePool.h"
#include "service/DatabaseSchema.h"
#include "service/FormDecoder.h"
#include "service/FormFields.h"
#include "service/MailSender.h"
#include "service/ServiceEndpoints.h"
#include "service/ServiceSettings.h"
#include "service/SqliteDatabase.h"
#include "service/SqliteServiceStore.h"
#include "service/SqliteTransaction.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Built once and shared by all inputs. The members stand in order of dependency: destruction runs
// in reverse, so the endpoints go before the store, cache and mail sender they were given, and the
// pool before keeper.
struct Fixture {
    Fixture() {
        Log::SetQuiet(true);
        settings = ServiceSettings::Defaults();
        settings.saveLimitPerClient = 0;
        settings.saveLimitPerRecipient = 0;
        settings.maxPendingMails = 1 << 30;
        // The shared cache lets keeper and the pool's connections reach one in-memory database by
        // this name.
        const std::string path = "file:skarvo-endpoints-fuzz?mode=memory&cache=shared";
        keeper = std::make_unique<SqliteDatabase>(path, true);
        DatabaseSchema::Create(*keeper);
        {
            // One transaction spans the whole import, as SQLite would otherwise commit each
            // statement by itself. The block ends it before the pool is made.
            SqliteTransaction transaction(*keeper);
            CatalogueImporter::Summary summary;
            CatalogueImporter::ImportInto(*keeper, std::string(SKARVO_SOURCE_DIR) + "/content/catalogue", summary);
            transaction.Commit();
        }
        pool = std::make_unique<DatabasePool<SqliteDatabase>>(path);
        store = std::make_unique<SqliteServiceStore>(*pool, "http://127.0.0.1:1/pictures/");
        mail = std::make_unique<MailSender>(settings);
        // The callback captures this, so the fixture must not be copied or moved; the static in
        // the entry function stays put.
        cache = std::make_unique<AnswerCache>(
            [this] {
                return store->CatalogueGeneration();
            },
            1000);
        endpoints = std::make_unique<ServiceEndpoints>(settings, *store, *mail, nullptr, *cache);
    }

    ServiceSettings settings;
    std::unique_ptr<SqliteDatabase> keeper;  // keeps the shared in-memory database alive
    std::unique_ptr<DatabasePool<SqliteDatabase>> pool;
    std::unique_ptr<SqliteServiceStore> store;
    std::unique_ptr<MailSender> mail;
    std::unique_ptr<AnswerCache> cache;
    std::unique_ptr<ServiceEndpoints> endpoints;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size < 2) return 0;
    using Endpoint = ServiceEndpoints::Endpoint;
    const auto endpoint = static_cast<Endpoint>(data[0] % 8);
    const bool sign = data[1] & 1;
    std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::string body = rest;
    if (sign) {
        // "a\nx=1" gives source "a" and body "x=1". Without a line feed, substr(0, npos) takes
        // everything as the source and the body stays empty.
        size_t line = rest.find('\n');
        std::string source = rest.substr(0, line);
        body = line == std::string::npos ? std::string() : rest.substr(line + 1);
        const bool texts = endpoint == Endpoint::Texts;
        // Texts has its own salt and hash method; the other endpoints share one salt and method 0.
        std::string token = TokenHash::Make(source, texts ? fixture.settings.textSalt : fixture.settings.salt,
                                            texts ? fixture.settings.textHashMethod : 0);
        // The source also goes in as email and sceneID, so those fields agree with the signed
        // text. Escaping keeps an '&' or '=' in it from splitting the form.
        body = "tokenID=" + UrlEscape::Escape(source) + "&token=" + UrlEscape::Escape(token) +
               "&email=" + UrlEscape::Escape(source) + "&sceneID=" + UrlEscape::Escape(source) + "&" + body;
    }
    FormDecoder decoder("application/x-www-form-urlencoded");
    if (!decoder.Feed(body) || !decoder.Finish()) return 0;
    FormFields form = decoder.TakeFields();

    std::string status;
    // Handle runs whatever the early verdict is, so that the two can be compared below.
    auto verdict = fixture.endpoints->EarlyCheck(endpoint, form, status);
    auto answer = fixture.endpoints->Handle(endpoint, form, "127.0.0.1");
    if (!answer.body) std::abort();
    // With exceptions off, malformed text yields a discarded value, which is_object() turns down,
    // so a broken answer aborts here.
    auto json = nlohmann::json::parse(*answer.body, nullptr, false);
    if (!json.is_object() || !json.contains("success") || !json.contains("status")) std::abort();
    // Whatever the early check refuses, the whole form is refused too.
    if (verdict == ServiceEndpoints::Verdict::Refused && json["success"] == true) std::abort();
    if (json["success"] == true && endpoint == Endpoint::SaveAndSend) {
        auto db = fixture.pool->Acquire();
        // Clears the queued mails and the scenes without an origin after a successful save, so
        // that rows don't pile up from input to input in the shared database.
        db->Execute("DELETE FROM mails; DELETE FROM scenes WHERE origin IS NULL");
    }
    return 0;
}
