/*
 * Answers the service's questions with SQL, written once as a template for SQLite and PostgreSQL.
 * Each query method takes a connection from the pool, binds its values, steps through the rows and
 * builds JSON or plain structs from them. Catalogue reads return nothing for an unknown dealer,
 * country or language, and lists follow the seq column. Scenes are written together with a pending
 * mail; the outbox then reads the due mails and marks each as sent, failed or to be retried. The
 * picture base is shared state used when records are built, not when they are stored.
 */
#include "service/SqlServiceStore.h"

#include "platform/system/TimeText.h"
#include "service/PgDatabase.h"
#include "service/PgTransaction.h"
#include "service/SqliteDatabase.h"
#include "service/SqliteTransaction.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

using nlohmann::ordered_json;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Searches on behind the inserted text, so a replacement that contains the searched text is not
// expanded again. With "/p/" for "{pictures}", the text "{pictures}a {pictures}b" becomes "/p/a
// {pictures}b", and the next search starts at position 3. The searched text must not be empty, as
// that is found at every position.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

// Keeps a reference to the pool, which therefore has to outlive the store.
template <class Db>
SqlServiceStore<Db>::SqlServiceStore(DatabasePool<Db>& pool, std::string pictureBase)
    : _pool(pool), _pictureBase(std::move(pictureBase)) {
}

// Success is returning without an exception. The target is checked first, then a transaction is
// opened and meta is read inside it; there is nothing to keep, so it ends without Commit.
template <class Db>
void SqlServiceStore<Db>::CheckWritable() {
    CheckTarget();
    auto db = _pool.Acquire();
    typename Db::Transaction transaction(*db);
    db->Prepare("SELECT 1 FROM meta LIMIT 1").Step();
}

// Makes "logo.png" an address under the picture base and leaves full http and https addresses
// alone. An empty name stays empty, so a dealer without a logo does not get the bare base as an
// address. rfind with position 0 tests just the start of the text.
template <class Db>
std::string SqlServiceStore<Db>::PictureUrl(const std::string& nameOrUrl) const {
    if (nameOrUrl.empty() || nameOrUrl.rfind("http://", 0) == 0 || nameOrUrl.rfind("https://", 0) == 0)
        return nameOrUrl;
    return _pictureBase + nameOrUrl;
}

template <class Db>
ordered_json SqlServiceStore<Db>::Countries() {
    auto db = _pool.Acquire();
    auto q = db->Prepare("SELECT name, id, dealer_mail, language_id FROM countries ORDER BY seq");
    // Set up as an array so that an empty table gives [] and not null.
    ordered_json list = ordered_json::array();
    while (q.Step())
        list.push_back({{"name", q.Text(0)}, {"ID", q.Int(1)}, {"dealerMail", q.Text(2)}, {"languageID", q.Int(3)}});
    return {{"country", std::move(list)}};
}

// Same shape as Countries: one object whose single member holds the rows in seq order.
template <class Db>
ordered_json SqlServiceStore<Db>::Languages() {
    auto db = _pool.Acquire();
    auto q = db->Prepare("SELECT name, id, code FROM languages ORDER BY seq");
    ordered_json list = ordered_json::array();
    while (q.Step())
        list.push_back({{"name", q.Text(0)}, {"ID", q.Int(1)}, {"code", q.Text(2)}});
    return {{"language", std::move(list)}};
}

// Builds the whole dealer record on one connection: the dealer's own row, the excluded materials,
// then the tree of series, categories and products. The key is lowered here and compared exactly
// in SQL, so a dealer is found when the stored address is in lower case.
template <class Db>
std::optional<ordered_json> SqlServiceStore<Db>::Dealer(const std::string& email) {
    const std::string key = Lower(email);
    auto db = _pool.Acquire();
    ordered_json record;
    {
        // Columns are read by position from 0, while bound values count from 1. A column added in
        // the middle shifts all the reads after it.
        auto q = db->Prepare(
            "SELECT name, country_id, email_pre, email_post, logo_url, splash_header, splash_text, "
            "splash_button, splash_image_url, splash_enabled, magento_url, magento_post "
            "FROM dealers WHERE email = ?1");
        q.Bind(1, key);
        if (!q.Step()) return std::nullopt;
        record = {{"name", q.Text(0)},
                  {"countryID", q.Int(1)},
                  {"emailPre", q.Text(2)},
                  {"emailPost", q.Text(3)},
                  {"logoUrl", PictureUrl(q.Text(4))},
                  {"splashHeader", q.Text(5)},
                  {"splashText", q.Text(6)},
                  {"splashButton", q.Text(7)},
                  {"splashImageUrl", PictureUrl(q.Text(8))},
                  {"splashEnabled", q.Int(9) != 0},
                  {"magentoUrl", q.Text(10)},
                  {"magentoPost", q.Text(11)}};
    }
    ordered_json excludes = ordered_json::array();
    {
        auto q = db->Prepare("SELECT name_key FROM dealer_excludes WHERE dealer_email = ?1 ORDER BY seq");
        q.Bind(1, key);
        while (q.Step())
            excludes.push_back(q.Text(0));
    }
    record["materialExcludes"] = std::move(excludes);

    // Reads the materials of all products once, instead of asking again for each product in the
    // tree. Rows (chair, A), (chair, B), (table, C) become chair: [A, B] and table: [C]; a key
    // seen for the first time starts as null and is made an array.
    std::map<std::string, ordered_json> materials;
    {
        auto q = db->Prepare("SELECT product_key, code FROM product_materials ORDER BY product_key, seq");
        while (q.Step()) {
            auto& list = materials[q.Text(0)];
            if (list.is_null()) list = ordered_json::array();
            list.push_back(q.Text(1));
        }
    }
    ordered_json series = ordered_json::array();
    {
        auto q = db->Prepare(
            "SELECT s.id, s.key FROM dealer_series d JOIN series s ON s.id = d.series_id "
            "WHERE d.dealer_email = ?1 ORDER BY d.seq");
        q.Bind(1, key);
        // The rows are collected before the loop, so this query has been read to its end when the
        // nested ones run on the same connection. The categories below are handled the same way.
        std::vector<std::pair<int64_t, std::string>> rows;
        while (q.Step())
            rows.emplace_back(q.Int(0), q.Text(1));
        for (auto& [id, seriesKey] : rows) {
            ordered_json categories = ordered_json::array();
            auto c = db->Prepare("SELECT id, key FROM categories WHERE series_id = ?1 ORDER BY seq");
            c.Bind(1, id);
            std::vector<std::pair<int64_t, std::string>> categoryRows;
            while (c.Step())
                categoryRows.emplace_back(c.Int(0), c.Text(1));
            for (auto& [categoryId, categoryKey] : categoryRows) {
                ordered_json products = ordered_json::array();
                auto p = db->Prepare("SELECT product_key FROM category_products WHERE category_id = ?1 ORDER BY seq");
                p.Bind(1, categoryId);
                while (p.Step()) {
                    std::string productKey = p.Text(0);
                    // A product without material rows still appears, with an empty list.
                    auto found = materials.find(productKey);
                    products.push_back(
                        {{"key", productKey},
                         {"materials", found != materials.end() ? found->second : ordered_json::array()}});
                }
                categories.push_back({{"key", categoryKey}, {"products", std::move(products)}});
            }
            series.push_back({{"serieID", id}, {"key", seriesKey}, {"categories", std::move(categories)}});
        }
    }
    record["series"] = std::move(series);
    return record;
}

// An empty address skips the dealer check and asks for the shared scenes, those whose dealer_email
// is NULL. A known dealer gets these and its own, mixed in seq order; an unknown one gets nothing.
template <class Db>
std::optional<ordered_json> SqlServiceStore<Db>::Gallery(const std::string& dealerEmail) {
    const std::string key = Lower(dealerEmail);
    auto db = _pool.Acquire();
    if (!key.empty()) {
        auto known = db->Prepare("SELECT 1 FROM dealers WHERE email = ?1");
        known.Bind(1, key);
        if (!known.Step()) return std::nullopt;
    }
    auto q = db->Prepare(
        "SELECT name, image, scene_id, series_id FROM gallery "
        "WHERE dealer_email IS NULL OR dealer_email = ?1 ORDER BY seq");
    q.Bind(1, key);
    ordered_json scenes = ordered_json::array();
    while (q.Step())
        scenes.push_back({{"name", q.Text(0)}, {"image", q.Text(1)}, {"sceneID", q.Text(2)}, {"seriesID", q.Int(3)}});
    // Images go out as stored names, with the base beside them in imagePath, where Dealer puts
    // complete addresses into the record. The type is spelled out because the function returns an
    // optional.
    return ordered_json{{"scenes", std::move(scenes)}, {"imagePath", _pictureBase}};
}

template <class Db>
std::optional<ordered_json> SqlServiceStore<Db>::Pricelist(int countryId) {
    auto db = _pool.Acquire();
    {
        // Tells an unknown country, which gives no answer, from a known one without prices, which
        // gives an empty list.
        auto known = db->Prepare("SELECT 1 FROM countries WHERE id = ?1");
        known.Bind(1, countryId);
        if (!known.Step()) return std::nullopt;
    }
    auto q =
        db->Prepare("SELECT name, id, country_id, number, price, sap FROM prices WHERE country_id = ?1 ORDER BY seq");
    q.Bind(1, countryId);
    ordered_json items = ordered_json::array();
    while (q.Step())
        items.push_back({{"name", q.Text(0)},
                         {"ID", q.Int(1)},
                         {"countryID", q.Int(2)},
                         {"number", q.Text(3)},
                         {"price", q.Int(4)},
                         {"sap", q.Text(5)}});
    return ordered_json{{"item", std::move(items)}};
}

// Checks the language first, as Pricelist does with the country. Texts are stored with the
// placeholder {pictures}, filled in on each read, so they need no change when the service moves to
// another address or port.
template <class Db>
std::optional<ordered_json> SqlServiceStore<Db>::Texts(int languageId) {
    auto db = _pool.Acquire();
    {
        auto known = db->Prepare("SELECT 1 FROM languages WHERE id = ?1");
        known.Bind(1, languageId);
        if (!known.Step()) return std::nullopt;
    }
    auto q = db->Prepare("SELECT key, value, type, internal_id FROM texts WHERE language_id = ?1 ORDER BY seq");
    q.Bind(1, languageId);
    ordered_json variables = ordered_json::array();
    while (q.Step())
        variables.push_back({{"key", q.Text(0)},
                             {"value", ReplaceAll(q.Text(1), "{pictures}", _pictureBase)},
                             {"type", q.Int(2)},
                             {"internalID", q.Text(3)}});
    return ordered_json{{"variables", std::move(variables)}};
}

// Returns the data as it was stored, without parsing it; nothing for an unknown id.
template <class Db>
std::optional<std::string> SqlServiceStore<Db>::SceneData(const std::string& id) {
    auto db = _pool.Acquire();
    auto q = db->Prepare("SELECT data FROM scenes WHERE id = ?1");
    q.Bind(1, id);
    if (!q.Step()) return std::nullopt;
    return q.Text(0);
}

// Selects a constant, so a large scene is not loaded just to learn that it is there.
template <class Db>
bool SqlServiceStore<Db>::SceneExists(const std::string& id) {
    auto db = _pool.Acquire();
    auto q = db->Prepare("SELECT 1 FROM scenes WHERE id = ?1");
    q.Bind(1, id);
    return q.Step();
}

// Looks for the bare stored name, without the picture base that the records put before it.
template <class Db>
std::optional<ServiceStore::Picture> SqlServiceStore<Db>::GetPicture(const std::string& name) {
    auto db = _pool.Acquire();
    auto q = db->Prepare("SELECT mime, data FROM pictures WHERE name = ?1");
    q.Bind(1, name);
    if (!q.Step()) return std::nullopt;
    return Picture{q.Text(0), q.Text(1)};
}

// Stores the scene and its mail or neither: when the second insert throws, Commit is not reached.
// The target is checked before the connection is taken, so that nothing is written to a database
// file that was deleted or replaced. A plain INSERT leaves existing scenes as they are.
template <class Db>
void SqlServiceStore<Db>::StoreScene(const std::string& id, const std::string& data, const std::string& recipient,
                                     const std::string& transport, const std::string& message) {
    CheckTarget();
    auto db = _pool.Acquire();
    // Declared after db, so it is destroyed first, while the connection is still held.
    typename Db::Transaction transaction(*db);
    const std::string now = TimeText::IsoUtcNow();
    db->Prepare("INSERT INTO scenes(id, data, origin, created_at) VALUES(?1, ?2, NULL, ?3)")
        .Bind(1, id)
        .BindBlob(2, data)
        .Bind(3, now)
        .Run();
    // next_attempt_ms 0 makes the mail due at once, because DueMails takes everything up to the
    // current time.
    db->Prepare(
          "INSERT INTO mails(scene_id, recipient, transport, created_at, state, attempts, next_attempt_ms, "
          "message) VALUES(?1, ?2, ?3, ?4, 'pending', 0, 0, ?5)")
        .Bind(1, id)
        .Bind(2, recipient)
        .Bind(3, transport)
        .Bind(4, now)
        .BindBlob(5, message)
        .Run();
    transaction.Commit();
}

// Reads without claiming: a mail is returned again on the next call until one of the Mark methods
// changes it. At nowMs 5000, mails set for 0 and 4000 are returned in that order and one for 6000
// waits; equal times go by id.
template <class Db>
std::vector<ServiceStore::Mail> SqlServiceStore<Db>::DueMails(int64_t nowMs, int limit) {
    auto db = _pool.Acquire();
    auto q = db->Prepare(
        "SELECT id, scene_id, recipient, message, created_at, attempts FROM mails "
        "WHERE state = 'pending' AND next_attempt_ms <= ?1 ORDER BY next_attempt_ms, id LIMIT ?2");
    q.Bind(1, nowMs).Bind(2, static_cast<int64_t>(limit));
    std::vector<Mail> mails;
    while (q.Step())
        mails.push_back({q.Int(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), static_cast<int>(q.Int(5))});
    return mails;
}

template <class Db>
std::optional<int64_t> SqlServiceStore<Db>::NextMailDue() {
    auto db = _pool.Acquire();
    auto q = db->Prepare("SELECT MIN(next_attempt_ms) FROM mails WHERE state = 'pending'");
    // MIN over no rows still yields one row, holding NULL, so the step alone does not show that
    // nothing is pending.
    if (!q.Step() || q.IsNull(0)) return std::nullopt;
    return q.Int(0);
}

// Counts mails waiting for a later retry as well as those due now.
template <class Db>
int64_t SqlServiceStore<Db>::PendingMailCount() {
    auto db = _pool.Acquire();
    auto q = db->Prepare("SELECT COUNT(*) FROM mails WHERE state = 'pending'");
    return q.Step() ? q.Int(0) : 0;
}

// Adds the successful attempt itself, whereas MarkMailRetry and MarkMailFailed store the total
// their caller passes.
template <class Db>
void SqlServiceStore<Db>::MarkMailSent(int64_t mailId) {
    auto db = _pool.Acquire();
    // The message is not needed any more; the mail row stays as the record.
    db->Prepare(
          "UPDATE mails SET state = 'sent', attempts = attempts + 1, last_error = NULL, message = NULL "
          "WHERE id = ?1")
        .Bind(1, mailId)
        .Run();
}

// The state stays 'pending' and the message is kept, so DueMails finds the mail again once
// nextAttemptMs, a point in time and not a delay, has come.
template <class Db>
void SqlServiceStore<Db>::MarkMailRetry(int64_t mailId, int attempts, int64_t nextAttemptMs, const std::string& error) {
    auto db = _pool.Acquire();
    db->Prepare("UPDATE mails SET attempts = ?2, next_attempt_ms = ?3, last_error = ?4 WHERE id = ?1")
        .Bind(1, mailId)
        .Bind(2, static_cast<int64_t>(attempts))
        .Bind(3, nextAttemptMs)
        .Bind(4, error)
        .Run();
}

// The new state takes the mail out of DueMails, NextMailDue and the pending count. The message is
// kept here, unlike after a successful delivery.
template <class Db>
void SqlServiceStore<Db>::MarkMailFailed(int64_t mailId, int attempts, const std::string& error) {
    auto db = _pool.Acquire();
    db->Prepare("UPDATE mails SET state = 'failed', attempts = ?2, last_error = ?3 WHERE id = ?1")
        .Bind(1, mailId)
        .Bind(2, static_cast<int64_t>(attempts))
        .Bind(3, error)
        .Run();
}

// Cancels the waiting time of mails set back for a retry; their attempt counts stay.
template <class Db>
void SqlServiceStore<Db>::MakePendingMailsDue() {
    auto db = _pool.Acquire();
    db->Prepare("UPDATE mails SET next_attempt_ms = 0 WHERE state = 'pending'").Run();
}

// Asked again and again by the answer cache, so it is kept to one row by its key. meta holds its
// values as text, hence the cast; 0 stands for no import recorded yet.
template <class Db>
int64_t SqlServiceStore<Db>::CatalogueGeneration() {
    auto db = _pool.Acquire();
    auto q = db->Prepare("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'catalogue_generation'");
    return q.Step() ? q.Int(0) : 0;
}

template <class Db>
int64_t SqlServiceStore<Db>::MailPaceUs() {
    auto db = _pool.Acquire();
    auto q = db->Prepare("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'mail_pace_us'");
    return q.Step() ? q.Int(0) : 0;
}

// Inserts the row the first time and overwrites it afterwards in a single statement, so no earlier
// read is needed. The number is stored as text, which MailPaceUs casts back.
template <class Db>
void SqlServiceStore<Db>::SetMailPaceUs(int64_t microseconds) {
    auto db = _pool.Acquire();
    db->Prepare(
          "INSERT INTO meta(key, value) VALUES('mail_pace_us', ?1) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .Bind(1, std::to_string(microseconds))
        .Run();
}

// The template bodies are in this file, so other files can link only to the versions instantiated
// here. A further database type needs its own line.
template class SqlServiceStore<SqliteDatabase>;
template class SqlServiceStore<PgDatabase>;
