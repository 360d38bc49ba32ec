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
#include <thread>

namespace {

void Seed(SqliteDatabase& db, const std::string& catalogueDir) {
    SqliteTransaction transaction(db);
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
    Log::Info("seeded the database from " + catalogueDir + " (" + sections + ")");
    for (auto& w : summary.warnings)
        Log::Warning("catalogue: " + w);
}

// Makes the folder of the database file and says so when the file is new.
void AnnounceNewDatabase(const std::string& path, const char* purpose) {
    std::filesystem::path dbPath(path);
    if (dbPath.has_parent_path()) std::filesystem::create_directories(dbPath.parent_path());
    std::error_code ec;
    if (!std::filesystem::exists(dbPath, ec))
        Log::Info(std::string("creating a new database ") + purpose + " at " +
                  std::filesystem::absolute(dbPath, ec).string());
}

int EventThreads(int configured) {
    if (configured > 0) return configured;
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 2, 8);
}

}  // namespace

struct SkarvoService::Impl {
    ServiceSettings settings;
    ServiceMetrics metrics;
    std::unique_ptr<DatabasePool> pool;
    std::unique_ptr<ServiceStore> store;
    std::unique_ptr<MailSender> mail;
    std::unique_ptr<MailOutbox> outbox;
    std::unique_ptr<AnswerCache> cache;
    std::unique_ptr<ServiceEndpoints> endpoints;
    std::unique_ptr<ServiceRoutes> routes;
    // Last, so it stops before what its requests use goes away.
    std::unique_ptr<HttpServer> server;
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
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            static_cast<long long>(limit.rlim_cur) - 64 < o.maxConnections) {
            o.maxConnections = std::max(16, static_cast<int>(limit.rlim_cur) - 64);
            Log::Warning("the descriptor limit allows " + std::to_string(o.maxConnections) + " connections");
        }
        o.maxConnectionsPerClient = settings.maxConnectionsPerClient;
        o.listenBacklog = ServiceDefaults::listenBacklog;
        o.staticDir = settings.staticDir;
        return o;
    }
};

SkarvoService::SkarvoService(ServiceSettings settings) : _impl(std::make_unique<Impl>()) {
    _impl->settings = std::move(settings);
}

SkarvoService::~SkarvoService() = default;

bool SkarvoService::Prepare(std::string& error) {
    try {
        auto& s = _impl->settings;
        AnnounceNewDatabase(s.databasePath, "for the service");
        {
            SqliteDatabase db(s.databasePath, true);
            DatabaseSchema::Create(db);
            Seed(db, s.catalogueDir);
        }
        if (s.smtpUrl.empty()) std::filesystem::create_directories(s.outboxPath);
        _impl->pool = std::make_unique<DatabasePool>(s.databasePath);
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
    auto sqlite = std::make_unique<SqliteServiceStore>(*impl.pool, s.PictureBase(s.port));
    SqliteServiceStore* store = sqlite.get();
    impl.store = std::move(sqlite);
    impl.cache = std::make_unique<AnswerCache>(
        [store] {
            return store->CatalogueGeneration();
        },
        1000);
    MailOutbox::Policy policy;
    policy.maxAttempts = s.mailMaxAttempts;
    policy.firstRetryMs = static_cast<int64_t>(s.mailRetrySeconds) * 1000;
    impl.outbox = std::make_unique<MailOutbox>(*impl.store, *impl.mail, policy, &impl.metrics);
    impl.endpoints =
        std::make_unique<ServiceEndpoints>(s, *impl.store, *impl.mail, impl.outbox.get(), *impl.cache, &impl.metrics);
    impl.routes = std::make_unique<ServiceRoutes>(*impl.endpoints, *impl.store, *impl.mail, impl.metrics);
    impl.server = std::make_unique<HttpServer>(impl.ServerOptions(), *impl.routes);
    impl.port = impl.server->Listen(s.bindAddress, s.port, error);
    if (impl.port < 0) return -1;
    // Picture addresses name the port actually bound (port 0 picks one).
    store->SetPictureBase(s.PictureBase(impl.port));
    if (s.salt == ServiceDefaults::salt && s.bindAddress != "127.0.0.1" && s.bindAddress != "::1" &&
        s.bindAddress != "localhost")
        Log::Warning("the built-in demo salt is in use on a non-loopback address; set SKARVO_SERVICE_SALT");
    return impl.port;
}

void SkarvoService::Serve() {
    _impl->outbox->Start();
    _impl->server->Run();
    _impl->outbox->Stop();
}

void SkarvoService::Stop() {
    _impl->server->Stop();
}

bool SkarvoService::ImportCatalogue(const ServiceSettings& settings, const std::string& dir, std::string& error) {
    try {
        AnnounceNewDatabase(settings.databasePath, "for the import");
        SqliteDatabase db(settings.databasePath, true);
        DatabaseSchema::Create(db);
        CatalogueImporter::Summary summary;
        {
            SqliteTransaction transaction(db);
            CatalogueImporter::ImportInto(db, dir, summary);
            // A database filled by hand is never overwritten by the demo seed.
            db.Prepare("INSERT OR IGNORE INTO meta(key, value) VALUES('seeded', ?1)")
                .Bind(1, TimeText::IsoUtcNow())
                .Run();
            transaction.Commit();
        }
        for (auto& s : summary.sections)
            Log::Info("imported " + s);
        for (auto& w : summary.warnings)
            Log::Warning("catalogue: " + w);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}
