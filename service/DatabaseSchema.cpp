/*
 * Creates the tables from one SQL text shared by both backends, then adds columns that an older
 * database lacks, and last the index on the mails table. The order matters: CREATE TABLE IF NOT
 * EXISTS leaves an existing table as it is, so new columns need their own step, and the index
 * names two of them. SQLite's ADD COLUMN has no IF NOT EXISTS, so its path lists the columns
 * first. A repeated run finds everything in place and changes nothing.
 */
#include "service/DatabaseSchema.h"

#include "service/PgDatabase.h"
#include "service/SqliteDatabase.h"
#include "service/SqliteStatement.h"

#include <set>
#include <string>

namespace {

// Databases made before the outbox kept only a record of sent mails; their
// rows count as sent.
void AddOutboxColumns(SqliteDatabase& db) {
    std::set<std::string> columns;
    {
        // The inner scope ends this query before the same table is altered below.
        auto q = db.Prepare("PRAGMA table_info(mails)");
        // Column 1 of table_info is the column's name; column 0 is its position.
        while (q.Step())
            columns.insert(q.Text(1));
    }
    // SQLite refuses to add a NOT NULL column without a non-null default, so the first three carry
    // one, which also applies to the rows already stored. An old mail then reads as state 'sent',
    // attempts 0 and next_attempt_ms 0, with last_error and message NULL.
    static const char* const added[][2] = {
        {"state", "state TEXT NOT NULL DEFAULT 'sent'"},
        {"attempts", "attempts INTEGER NOT NULL DEFAULT 0"},
        {"next_attempt_ms", "next_attempt_ms INTEGER NOT NULL DEFAULT 0"},
        {"last_error", "last_error TEXT"},
        {"message", "message BLOB"},
    };
    // Each column is checked by itself, so a table that already has state and attempts gets just
    // the other three.
    for (auto& [name, definition] : added)
        if (!columns.count(name)) db.Execute(std::string("ALTER TABLE mails ADD COLUMN ") + definition);
}

// Databases made before the languages had their codes ("da", "en") get an empty one.
const char* const languageCode = "code TEXT NOT NULL DEFAULT ''";

// A table just created from the shared text already has the column, so this returns without
// altering it.
void AddLanguageCode(SqliteDatabase& db) {
    auto q = db.Prepare("PRAGMA table_info(languages)");
    while (q.Step())
        if (q.Text(1) == "code") return;
    db.Execute(std::string("ALTER TABLE languages ADD COLUMN ") + languageCode);
}

// The tables of both backends; {serial}, {blob} and {int64} stand for each
// one's own column types.
const char* const tables = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS languages(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, seq INTEGER NOT NULL, code TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS countries(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, dealer_mail TEXT NOT NULL,
  language_id INTEGER NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS materials(
  code TEXT PRIMARY KEY, name_key TEXT NOT NULL, price_group INTEGER NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS products(key TEXT PRIMARY KEY, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS product_materials(
  product_key TEXT NOT NULL, code TEXT NOT NULL, seq INTEGER NOT NULL,
  PRIMARY KEY(product_key, code));
CREATE TABLE IF NOT EXISTS series(id INTEGER PRIMARY KEY, key TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS categories(
  id {serial}, series_id INTEGER NOT NULL, key TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS category_products(
  category_id INTEGER NOT NULL, product_key TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS dealers(
  email TEXT PRIMARY KEY, name TEXT NOT NULL, country_id INTEGER NOT NULL,
  email_pre TEXT NOT NULL, email_post TEXT NOT NULL, logo_url TEXT NOT NULL,
  splash_header TEXT NOT NULL, splash_text TEXT NOT NULL, splash_button TEXT NOT NULL,
  splash_image_url TEXT NOT NULL, splash_enabled INTEGER NOT NULL,
  magento_url TEXT NOT NULL, magento_post TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS dealer_series(
  dealer_email TEXT NOT NULL, series_id INTEGER NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS dealer_excludes(
  dealer_email TEXT NOT NULL, name_key TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS prices(
  id {serial}, country_id INTEGER NOT NULL, number TEXT NOT NULL,
  name TEXT NOT NULL, sap TEXT NOT NULL, price INTEGER NOT NULL, seq INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS prices_by_country ON prices(country_id, seq);
CREATE TABLE IF NOT EXISTS texts(
  language_id INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, type INTEGER NOT NULL,
  internal_id TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS texts_by_language ON texts(language_id, seq);
CREATE TABLE IF NOT EXISTS pictures(name TEXT PRIMARY KEY, mime TEXT NOT NULL, data {blob} NOT NULL);
CREATE TABLE IF NOT EXISTS gallery(
  id {serial}, dealer_email TEXT, name TEXT NOT NULL, image TEXT NOT NULL,
  scene_id TEXT NOT NULL, series_id INTEGER NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS scenes(
  id TEXT PRIMARY KEY, data {blob} NOT NULL, origin TEXT UNIQUE, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS mails(
  id {serial},
  scene_id TEXT NOT NULL REFERENCES scenes(id) ON DELETE CASCADE,
  recipient TEXT NOT NULL, transport TEXT NOT NULL, created_at TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'sent', attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_ms {int64} NOT NULL DEFAULT 0, last_error TEXT, message {blob});
INSERT INTO meta(key, value) VALUES('schema', '1') ON CONFLICT(key) DO NOTHING;
)sql";

// Kept out of the shared text because an old SQLite mails table has no state or next_attempt_ms
// until AddOutboxColumns has run, and creating the index before that would fail.
const char* const pendingIndex = "CREATE INDEX IF NOT EXISTS mails_pending ON mails(state, next_attempt_ms)";

// Replaces every occurrence of each token. The {serial} type has to bring the key definition
// along: "id {serial}" becomes "id INTEGER PRIMARY KEY AUTOINCREMENT" on SQLite.
std::string Tables(const char* serial, const char* blob, const char* int64) {
    std::string sql = tables;
    const std::pair<const char*, const char*> types[] = {{"{serial}", serial}, {"{blob}", blob}, {"{int64}", int64}};
    // The search resumes where the type was inserted, so a type must not contain its own token, or
    // the inner loop would never end.
    for (auto& [token, type] : types)
        for (size_t at = sql.find(token); at != std::string::npos; at = sql.find(token, at))
            sql.replace(at, std::string(token).size(), type);
    return sql;
}

}  // namespace

void DatabaseSchema::Create(SqliteDatabase& db) {
    // SQLite's INTEGER holds 64 bits, so {int64} needs no other type here. AUTOINCREMENT keeps the
    // ids of deleted rows from being given out again.
    db.Execute(Tables("INTEGER PRIMARY KEY AUTOINCREMENT", "BLOB", "INTEGER"));
    AddOutboxColumns(db);
    AddLanguageCode(db);
    db.Execute(pendingIndex);
}

void DatabaseSchema::Create(PgDatabase& db) {
    // PostgreSQL's INTEGER has 32 bits, which milliseconds exceed after about 25 days, hence
    // BIGINT. BY DEFAULT lets an INSERT bring its own id.
    db.Execute(Tables("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY", "BYTEA", "BIGINT"));
    db.Execute(std::string("ALTER TABLE languages ADD COLUMN IF NOT EXISTS ") + languageCode);
    db.Execute(pendingIndex);
}
