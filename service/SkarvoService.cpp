#include "service/SkarvoService.h"

#include "service/AnswerCache.h"
#include "service/CatalogueImporter.h"
#include "service/DatabasePool.h"
#include "service/DatabaseSchema.h"
#include "service/FormFields.h"
#include "service/MailSender.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceDefaults.h"
#include "service/ServiceEndpoints.h"
#include "service/ServiceLog.h"
#include "service/ServiceStore.h"
#include "service/SqliteDatabase.h"
#include "service/SqliteTransaction.h"
#include "service/TimeText.h"

#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <filesystem>

namespace {

// cpp-httplib fixes its listen backlog at 5; a burst of new connections
// would wait for SYN retries. The socket is reachable from a subclass.
class WideBacklogServer : public httplib::Server {
public:
    bool WidenBacklog(int backlog) { return ::listen(svr_sock_, backlog) == 0; }
    int BoundPort()
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(svr_sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return -1;
        if (address.ss_family == AF_INET)
            return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        if (address.ss_family == AF_INET6)
            return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        return -1;
    }
};

FormFields FieldsOf(const httplib::Request& request)
{
    FormFields fields;
    for (auto& [key, value] : request.params)
        fields.Add(key, value);
    for (auto& [key, file] : request.files)
        fields.Add(key, file.content);
    return fields;
}

const char* StatusText(int status)
{
    switch (status) {
    case 400: return "Bad request";
    case 404: return "Not found";
    case 405: return "Method not allowed";
    case 413: return "Request too large";
    case 414: return "Request address too long";
    default: return "Request failed";
    }
}

void Seed(SqliteDatabase& db, const std::string& catalogueDir)
{
    SqliteTransaction transaction(db);
    {
        auto seeded = db.Prepare("SELECT value FROM meta WHERE key = 'seeded'");
        if (seeded.Step())
            return;
    }
    CatalogueImporter::Summary summary;
    CatalogueImporter::ImportInto(db, catalogueDir, summary);
    db.Prepare("INSERT INTO meta(key, value) VALUES('seeded', ?1)").Bind(1, TimeText::IsoUtcNow()).Run();
    transaction.Commit();
    std::string sections;
    for (auto& s : summary.sections)
        sections += (sections.empty() ? "" : ", ") + s;
    ServiceLog::Info("seeded the database from " + catalogueDir + " (" + sections + ")");
    for (auto& w : summary.warnings)
        ServiceLog::Warning("catalogue: " + w);
}

} // namespace

struct SkarvoService::Impl {
    ServiceSettings settings;
    std::unique_ptr<DatabasePool> pool;
    std::unique_ptr<ServiceStore> store;
    std::unique_ptr<MailSender> mail;
    std::unique_ptr<AnswerCache> cache;
    std::unique_ptr<ServiceEndpoints> endpoints;
    WideBacklogServer server;
    int port = -1;

    void Route(const std::string& path, ServiceEndpoints::Answer (ServiceEndpoints::*handler)(const FormFields&))
    {
        server.Post(path, [this, handler](const httplib::Request& request, httplib::Response& response) {
            ServiceEndpoints::Answer answer = (endpoints.get()->*handler)(FieldsOf(request));
            response.status = answer.httpStatus;
            response.set_content(answer.body, "application/json; charset=utf-8");
        });
        server.Get(path, [](const httplib::Request&, httplib::Response& response) {
            response.status = 405;
            response.set_header("Allow", "POST");
            response.set_content(ServiceAnswer::Failure("Use POST"), "application/json; charset=utf-8");
        });
    }

    void Configure()
    {
        Route("/app/getCountries.aspx", &ServiceEndpoints::Countries);
        Route("/app/getLanguages.aspx", &ServiceEndpoints::Languages);
        Route("/app/getDealer.aspx", &ServiceEndpoints::Dealer);
        Route("/app/getSceneGallery.aspx", &ServiceEndpoints::Gallery);
        Route("/app/getPricelist.aspx", &ServiceEndpoints::Pricelist);
        Route("/app/getScene.aspx", &ServiceEndpoints::Scene);
        Route("/app/SaveAndSandScene.aspx", &ServiceEndpoints::SaveAndSend);
        Route(settings.textPath, &ServiceEndpoints::Texts);

        server.Get(R"(/pictures/([A-Za-z0-9_][A-Za-z0-9._-]*))",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       auto picture = store->GetPicture(request.matches[1].str());
                       if (!picture) {
                           response.status = 404;
                           return;
                       }
                       response.set_header("Cache-Control", "public, max-age=3600");
                       response.set_content(picture->bytes, picture->mime.c_str());
                   });

        if (!settings.staticDir.empty()) {
            if (server.set_mount_point("/", settings.staticDir))
                ServiceLog::Info("serving static files from " + settings.staticDir);
            else
                ServiceLog::Warning("static folder not found: " + settings.staticDir);
        }

        server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
            if (response.body.empty())
                response.set_content(ServiceAnswer::Failure(StatusText(response.status)),
                                     "application/json; charset=utf-8");
        });
        server.set_exception_handler([](const httplib::Request& request, httplib::Response& response,
                                        std::exception_ptr failure) {
            std::string what = "unknown failure";
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            ServiceLog::Error("request " + request.path + " failed: " + what);
            response.status = 500;
            response.set_content(ServiceAnswer::Failure("Internal error"), "application/json; charset=utf-8");
        });

        const size_t threads = static_cast<size_t>(settings.threads);
        server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        server.set_tcp_nodelay(true);
        server.set_socket_options([](socket_t socket) {
            // Deliberately no SO_REUSEPORT: a second instance must fail to bind.
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        server.set_keep_alive_max_count(ServiceDefaults::keepAliveMaxRequests);
        server.set_keep_alive_timeout(settings.keepAliveSeconds);
        server.set_read_timeout(10, 0);
        server.set_write_timeout(10, 0);
        server.set_payload_max_length(static_cast<size_t>(settings.maxBodyBytes));
    }
};

SkarvoService::SkarvoService(ServiceSettings settings) : _impl(std::make_unique<Impl>())
{
    _impl->settings = std::move(settings);
}

SkarvoService::~SkarvoService() = default;

bool SkarvoService::Prepare(std::string& error)
{
    try {
        auto& s = _impl->settings;
        std::filesystem::path dbPath(s.databasePath);
        if (dbPath.has_parent_path())
            std::filesystem::create_directories(dbPath.parent_path());
        {
            SqliteDatabase db(s.databasePath, true);
            DatabaseSchema::Create(db);
            Seed(db, s.catalogueDir);
        }
        if (s.smtpUrl.empty())
            std::filesystem::create_directories(s.outboxPath);
        _impl->pool = std::make_unique<DatabasePool>(s.databasePath);
        _impl->mail = std::make_unique<MailSender>(s);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

int SkarvoService::Bind(std::string& error)
{
    auto& impl = *_impl;
    auto& s = impl.settings;
    impl.Configure();
    bool bound = s.port == 0 ? impl.server.bind_to_any_port(s.bindAddress) > 0
                             : impl.server.bind_to_port(s.bindAddress, s.port);
    if (!bound) {
        error = "cannot listen on " + s.bindAddress + ":" + std::to_string(s.port);
        return -1;
    }
    impl.server.WidenBacklog(ServiceDefaults::listenBacklog);
    impl.port = impl.server.BoundPort();
    impl.store = std::make_unique<ServiceStore>(*impl.pool, s.PictureBase(impl.port));
    ServiceStore* store = impl.store.get();
    impl.cache = std::make_unique<AnswerCache>([store] { return store->CatalogueGeneration(); }, 1000);
    impl.endpoints = std::make_unique<ServiceEndpoints>(s, *impl.store, *impl.mail, *impl.cache);
    if (s.salt == ServiceDefaults::salt && s.bindAddress != "127.0.0.1" && s.bindAddress != "::1"
        && s.bindAddress != "localhost")
        ServiceLog::Warning("the built-in demo salt is in use on a non-loopback address; set SKARVO_SERVICE_SALT");
    return impl.port;
}

void SkarvoService::Serve()
{
    _impl->server.listen_after_bind();
}

void SkarvoService::Stop()
{
    _impl->server.stop();
}

bool SkarvoService::ImportCatalogue(const ServiceSettings& settings, const std::string& dir, std::string& error)
{
    try {
        std::filesystem::path dbPath(settings.databasePath);
        if (dbPath.has_parent_path())
            std::filesystem::create_directories(dbPath.parent_path());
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
            ServiceLog::Info("imported " + s);
        for (auto& w : summary.warnings)
            ServiceLog::Warning("catalogue: " + w);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}
