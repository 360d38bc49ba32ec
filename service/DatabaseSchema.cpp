#include "service/DatabaseSchema.h"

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
        auto q = db.Prepare("PRAGMA table_info(mails)");
        while (q.Step())
            columns.insert(q.Text(1));
    }
    static const char* const added[][2] = {
        {"state", "state TEXT NOT NULL DEFAULT 'sent'"},
        {"attempts", "attempts INTEGER NOT NULL DEFAULT 0"},
        {"next_attempt_ms", "next_attempt_ms INTEGER NOT NULL DEFAULT 0"},
        {"last_error", "last_error TEXT"},
        {"message", "message BLOB"},
    };
    for (auto& [name, definition] : added)
        if (!columns.count(name)) db.Execute(std::string("ALTER TABLE mails ADD COLUMN ") + definition);
}

}  // namespace

void DatabaseSchema::Create(SqliteDatabase& db) {
    db.Execute(R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS languages(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, seq INTEGER NOT NULL);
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
  id INTEGER PRIMARY KEY AUTOINCREMENT, series_id INTEGER NOT NULL, key TEXT NOT NULL, seq INTEGER NOT NULL);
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
  id INTEGER PRIMARY KEY AUTOINCREMENT, country_id INTEGER NOT NULL, number TEXT NOT NULL,
  name TEXT NOT NULL, sap TEXT NOT NULL, price INTEGER NOT NULL, seq INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS prices_by_country ON prices(country_id, seq);
CREATE TABLE IF NOT EXISTS texts(
  language_id INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, type INTEGER NOT NULL,
  internal_id TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS texts_by_language ON texts(language_id, seq);
CREATE TABLE IF NOT EXISTS pictures(name TEXT PRIMARY KEY, mime TEXT NOT NULL, data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS gallery(
  id INTEGER PRIMARY KEY AUTOINCREMENT, dealer_email TEXT, name TEXT NOT NULL, image TEXT NOT NULL,
  scene_id TEXT NOT NULL, series_id INTEGER NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS scenes(
  id TEXT PRIMARY KEY, data BLOB NOT NULL, origin TEXT UNIQUE, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS mails(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  scene_id TEXT NOT NULL REFERENCES scenes(id) ON DELETE CASCADE,
  recipient TEXT NOT NULL, transport TEXT NOT NULL, created_at TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'sent', attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_ms INTEGER NOT NULL DEFAULT 0, last_error TEXT, message BLOB);
INSERT OR IGNORE INTO meta(key, value) VALUES('schema', '1');
)sql");
    AddOutboxColumns(db);
    db.Execute("CREATE INDEX IF NOT EXISTS mails_pending ON mails(state, next_attempt_ms)");
}
