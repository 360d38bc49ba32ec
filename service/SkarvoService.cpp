/*
 * Builds the web service from its settings and runs it. The calls go in a fixed order: Prepare
 * opens the chosen database, creates the tables and seeds them once; Bind builds the store, cache,
 * outbox, endpoints and routes on what Prepare left and opens the port; Serve then runs the outbox
 * and the HTTP server until Stop. These steps share the objects held in Impl. The catalogue import
 * stands apart, with a connection of its own and no service instance. PostgreSQL and SQLite go
 * through the same templates, and a non-empty databaseUrl chooses the former.
 */
#include "service/SkarvoService.h"

#include "platform/system/Log.h"
#include "platform/system/TimeText.h"
#include "service/AnswerCache.h"
#include "service/CatalogueImporter.h"
#include "service/DatabasePool.h"
#include "service/DatabaseSchema.h"
#include "service/HttpServer.h"
#include "service/MailOutbox.h"
#include "service/MailSender.h"
#include "service/PgDatabase.h"
#include "service/PgServiceStore.h"
#include "service/PgTransaction.h"
#include "service/SceneModels.h"
#include "service/ServiceDefaults.h"
#include "service/ServiceEndpoints.h"
#include "service/ServiceMetrics.h"
#include "service/ServiceRoutes.h"
#include "service/SqliteDatabase.h"
#include "service/SqliteServiceStore.h"
#include "service/SqliteTransaction.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

// Fills a database from the catalogue folder once. The 'seeded' row in meta is the marker: it is
// looked up and written in the same transaction as the import, so data and marker are committed
// together. An import that throws leaves before the marker is written, and the next start tries
// again.
template <class Db>
void Seed(Db& db, const std::string& catalogueDir) {
    typename Db::Transaction transaction(db, true);
    {
        auto seeded = db.Prepare("SELECT value FROM meta WHERE key = 'seeded'");
        if (seeded.Step()) return;
    }
    CatalogueImporter::Summary summary;
    CatalogueImporter::ImportInto(db, catalogueDir, summary);
    db.Prepare("INSERT INTO meta(key, value) VALUES('seeded', ?1)").Bind(1, TimeText::IsoUtcNow()).Run();
    transaction.Commit();
    std::string sections;
    for (auto& s : summary.sections)
        sections += (sections.empty() ? "" : ", ") + s;
    // Logged after Commit, so the message stands for data that is really stored.
    Log::Info("seeded the database from " + catalogueDir + " (" + sections + ")");
    for (auto& w : summary.warnings)
        Log::Warning("catalogue: " + w);
}

// Imports a catalogue folder on request, whether or not the database was seeded before. Unlike
// Seed it may run many times, hence DO NOTHING: the marker keeps the time of the first import or
// seed.
template <class Db>
void Import(Db& db, const std::string& dir) {
    CatalogueImporter::Summary summary;
    {
        typename Db::Transaction transaction(db, true);
        CatalogueImporter::ImportInto(db, dir, summary);
        // A database filled by hand is never overwritten by the demo seed.
        db.Prepare("INSERT INTO meta(key, value) VALUES('seeded', ?1) ON CONFLICT(key) DO NOTHING")
            .Bind(1, TimeText::IsoUtcNow())
            .Run();
        transaction.Commit();
    }
    for (auto& s : summary.sections)
        Log::Info("imported " + s);
    for (auto& w : summary.warnings)
        Log::Warning("catalogue: " + w);
}

// Creates the tables (one instance at a time) and says so when there were none.
void PrepareServer(PgDatabase& db, const std::string& url, const char* purpose) {
    PgTransaction transaction(db, true);
    bool fresh = false;
    {
        // to_regclass gives NULL for a table that does not exist. This has to be asked before
        // Create, which makes the table and would hide that the database was new.
        auto q = db.Prepare("SELECT to_regclass('meta') IS NULL");
        fresh = q.Step() && q.Int(0) != 0;
    }
    if (fresh) Log::Info(std::string("creating a new database ") + purpose + " at " + PgDatabase::Redacted(url));
    DatabaseSchema::Create(db);
    transaction.Commit();
}

// Makes the folder of the database file and says so when the file is new.
void AnnounceNewDatabase(const std::string& path, const char* purpose) {
    std::filesystem::path dbPath(path);
    // A bare file name has no parent path and needs no folder. A folder that cannot be made
    // throws, which Prepare and ImportCatalogue turn into their error text.
    if (dbPath.has_parent_path()) std::filesystem::create_directories(dbPath.parent_path());
    std::error_code ec;
    // Callers run this before opening the database, since a file made by opening it would no
    // longer count as new.
    if (!std::filesystem::exists(dbPath, ec))
        Log::Info(std::string("creating a new database ") + purpose + " at " +
                  std::filesystem::absolute(dbPath, ec).string());
}

// In milliseconds; a quarter of the second in which Bind wants an import to show.
constexpr int64_t catalogueCheckMs = 250;

int EventThreads(int configured) {
    if (configured > 0) return configured;
    // One loop per two cores: a loop with more connections sleeps and wakes
    // less per request, which wins at a few dozen keep-alive clients and
    // loses nothing at hundreds (bench/service).
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    // 12 cores give 6 loops and 200 give 64. hardware_concurrency may return 0 when the count is
    // unknown, which the lower bound turns into 2. A configured number is taken as it is, without
    // these bounds.
    return std::clamp(cores / 2, 2, 64);
}

}  // namespace

// Owns all parts of the running service. Members are destroyed in reverse order, so each part must
// stand below the ones it refers to: the store below its pool, the outbox and cache below the
// store, the routes below the endpoints.
struct SkarvoService::Impl {
    ServiceSettings settings;
    ServiceMetrics metrics;
    // One of the two, as the settings choose.
    std::unique_ptr<DatabasePool<SqliteDatabase>> sqlitePool;
    std::unique_ptr<DatabasePool<PgDatabase>> pgPool;
    std::unique_ptr<ServiceStore> store;
    std::unique_ptr<MailSender> mail;
    std::unique_ptr<MailOutbox> outbox;
    std::unique_ptr<AnswerCache> cache;
    std::unique_ptr<ServiceEndpoints> endpoints;
    std::unique_ptr<SceneModels> models;
    std::unique_ptr<ServiceRoutes> routes;
    // Last, so it stops before what its requests use goes away.
    std::unique_ptr<HttpServer> server;
    // -1 until Bind has listened successfully.
    int port = -1;

    HttpServer::Options ServerOptions() const {
        HttpServer::Options o;
        o.threads = EventThreads(settings.threads);
        o.longThreads = settings.saveThreads;
        o.maxBodyBytes = settings.maxBodyBytes;
        o.bodyBudgetBytes = settings.bodyBudgetBytes;
        o.keepAliveSeconds = settings.keepAliveSeconds;
        o.keepAliveMaxRequests = settings.keepAliveMaxRequests;
        o.headerTimeoutSeconds = settings.headerTimeoutSeconds;
        o.bodyTimeoutSeconds = settings.bodyTimeoutSeconds;
        o.maxConnections = settings.maxConnections;
        // Connections beyond the descriptor limit would only fail to be accepted.
        rlimit limit{};
        // Keeps 64 descriptors out of the connection count: a limit of 1024 lowers a setting of
        // 2000 to 960, while a setting of 500 stays. Limits under 80 end at the floor of 16. The
        // unlimited value is tested first because, cast to a signed number, it could look like a
        // tiny limit.
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            static_cast<long long>(limit.rlim_cur) - 64 < o.maxConnections) {
            o.maxConnections = std::max(16, static_cast<int>(limit.rlim_cur) - 64);
            Log::Warning("the descriptor limit allows " + std::to_string(o.maxConnections) + " connections");
        }
        o.maxConnectionsPerClient = settings.maxConnectionsPerClient;
        o.trustedProxies = settings.trustedProxies;
        o.listenBacklog = ServiceDefaults::listenBacklog;
        o.staticDir = settings.staticDir;
        return o;
    }
};

SkarvoService::SkarvoService(ServiceSettings settings) : _impl(std::make_unique<Impl>()) {
    _impl->settings = std::move(settings);
}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
SkarvoService::~SkarvoService() = default;

// Must succeed before Bind, which uses the pool and the mail sender made here. Tables come before
// Seed, which reads meta. Whatever is thrown on the way ends as false with its text in error.
bool SkarvoService::Prepare(std::string& error) {
    try {
        auto& s = _impl->settings;
        if (!s.databaseUrl.empty()) {
            PgDatabase db(s.databaseUrl);
            PrepareServer(db, s.databaseUrl, "for the service");
            Seed(db, s.catalogueDir);
            _impl->pgPool = std::make_unique<DatabasePool<PgDatabase>>(s.databaseUrl);
        } else {
            AnnounceNewDatabase(s.databasePath, "for the service");
            SqliteDatabase db(s.databasePath, true);
            DatabaseSchema::Create(db);
            Seed(db, s.catalogueDir);
            _impl->sqlitePool = std::make_unique<DatabasePool<SqliteDatabase>>(s.databasePath);
        }
        // Without an SMTP address the outbox folder is needed; one that cannot be made fails the
        // start here.
        if (s.smtpUrl.empty()) std::filesystem::create_directories(s.outboxPath);
        _impl->mail = std::make_unique<MailSender>(s);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

int SkarvoService::Bind(std::string& error) {
    auto& impl = *_impl;
    auto& s = impl.settings;
    // SetPictureBase is not part of ServiceStore, so this keeps a way to the concrete store once
    // impl.store holds it as the base type. The captured pointer stays valid because moving a
    // unique_ptr does not move the object.
    std::function<void(std::string)> setPictureBase;
    if (impl.pgPool) {
        auto pg = std::make_unique<PgServiceStore>(*impl.pgPool, s.PictureBase(s.port));
        setPictureBase = [store = pg.get()](std::string base) { store->SetPictureBase(std::move(base)); };
        impl.store = std::move(pg);
    } else {
        auto sqlite = std::make_unique<SqliteServiceStore>(*impl.sqlitePool, s.PictureBase(s.port));
        setPictureBase = [store = sqlite.get()](std::string base) { store->SetPictureBase(std::move(base)); };
        impl.store = std::move(sqlite);
    }
    ServiceStore* store = impl.store.get();
    // Other instances may import into a shared database: the generation is
    // looked at often enough that every instance serves an import within a
    // second, and cheaply (one row by its key).
    impl.cache = std::make_unique<AnswerCache>([store] { return store->CatalogueGeneration(); }, catalogueCheckMs);
    MailOutbox::Policy policy;
    policy.maxAttempts = s.mailMaxAttempts;
    // Widened before multiplying, as more than 2147483 seconds would overflow an int in
    // milliseconds.
    policy.firstRetryMs = static_cast<int64_t>(s.mailRetrySeconds) * 1000;
    impl.outbox = std::make_unique<MailOutbox>(*impl.store, *impl.mail, policy, &impl.metrics);
    impl.endpoints =
        std::make_unique<ServiceEndpoints>(s, *impl.store, *impl.mail, impl.outbox.get(), *impl.cache, &impl.metrics);
    ModelExporter::Options exporter;
    exporter.program = s.modelExporter;
    exporter.contentDir = s.modelContentDir;
    exporter.timeoutSeconds = s.modelTimeoutSeconds;
    exporter.maxBytes = s.modelMaxBytes;
    impl.models = std::make_unique<SceneModels>(*impl.store, exporter, static_cast<size_t>(s.modelCacheBytes));
    impl.routes =
        std::make_unique<ServiceRoutes>(*impl.endpoints, *impl.store, *impl.mail, impl.metrics, impl.models.get());
    // Built after everything its requests use, and given the routes by reference.
    impl.server = std::make_unique<HttpServer>(impl.ServerOptions(), *impl.routes);
    impl.port = impl.server->Listen(s.bindAddress, s.port, error);
    if (impl.port < 0) return -1;
    // Picture addresses name the port actually bound (port 0 picks one).
    setPictureBase(s.PictureBase(impl.port));
    if (s.salt == ServiceDefaults::salt && s.bindAddress != "127.0.0.1" && s.bindAddress != "::1" &&
        s.bindAddress != "localhost")
        Log::Warning("the built-in demo salt is in use on a non-loopback address; set SKARVO_SERVICE_SALT");
    return impl.port;
}

// Needs a successful Bind. Run blocks this thread; once it returns, the outbox is stopped too, so
// mails are handled for as long as requests are.
void SkarvoService::Serve() {
    _impl->outbox->Start();
    _impl->server->Run();
    _impl->outbox->Stop();
}

// Ends just the server's Run; the outbox is stopped by Serve on its own thread. Needs the server
// that Bind creates.
void SkarvoService::Stop() {
    _impl->server->Stop();
}

// Works on one direct connection without a pool. A service running on the same database notices
// the import through the catalogue generation that its cache watches.
bool SkarvoService::ImportCatalogue(const ServiceSettings& settings, const std::string& dir, std::string& error) {
    try {
        if (!settings.databaseUrl.empty()) {
            PgDatabase db(settings.databaseUrl);
            PrepareServer(db, settings.databaseUrl, "for the import");
            Import(db, dir);
            return true;
        }
        AnnounceNewDatabase(settings.databasePath, "for the import");
        SqliteDatabase db(settings.databasePath, true);
        DatabaseSchema::Create(db);
        Import(db, dir);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}
