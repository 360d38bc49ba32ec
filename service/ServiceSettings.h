#pragma once

#include <string>
#include <vector>

// Everything the service reads from its config file and environment.
// Precedence: built-in defaults < config file < environment < command line.
struct ServiceSettings {
    std::string bindAddress;
    int port = 0;
    std::string databasePath;
    // A postgresql:// address: the service then keeps its data there (and
    // instances sharing it work together) instead of the file at databasePath.
    std::string databaseUrl;
    std::string salt;
    std::string textPath;
    std::string textSalt;
    int textHashMethod = 0;
    std::string outboxPath;
    std::string smtpUrl;
    std::string smtpUser;
    std::string smtpPassword;
    std::string mailFrom;
    std::string mailSubject;
    std::string staticDir;
    std::string pictureBaseUrl;
    std::string catalogueDir;
    // The program that builds models of stored scenes (skarvo); empty: beside the service's own.
    std::string modelExporter;
    std::string modelContentDir;  // its --content; empty: its own default
    int modelTimeoutSeconds = 0;
    long long modelMaxBytes = 0;
    long long modelCacheBytes = 0;
    int threads = 0;  // event-loop threads; 0: one per two cores (2 to 64)
    int saveThreads = 0;
    long long maxBodyBytes = 0;
    long long bodyBudgetBytes = 0;
    long long sceneCacheBytes = 0;  // getScene answers kept in memory; 0: none
    int keepAliveSeconds = 0;
    int keepAliveMaxRequests = 0;
    int headerTimeoutSeconds = 0;
    int bodyTimeoutSeconds = 0;
    int maxConnections = 0;
    int maxConnectionsPerClient = 0;
    int mailMaxAttempts = 0;
    int mailRetrySeconds = 0;
    int maxPendingMails = 0;
    int saveLimitPerClient = 0;
    int saveLimitPerRecipient = 0;
    // Addresses of load balancers whose X-Forwarded-For names the client.
    std::vector<std::string> trustedProxies;

    static ServiceSettings Defaults();

    // Reads an optional JSON config file (empty path: none), then the
    // SKARVO_SERVICE_* environment. Returns false with a reason on bad input.
    static bool Load(const std::string& configPath, ServiceSettings& out, std::string& error);

    // Checks ranges and header safety; false with a reason.
    bool Validate(std::string& error) const;

    // Address prefix of the pictures named in records.
    std::string PictureBase(int boundPort) const;

private:
    // The integer setting named by a config key; null when there is none.
    long long* Number(const std::string& key);
    int* Integer(const std::string& key);
    bool SetNumber(const std::string& key, long long value);
    bool NumbersInRange(std::string& error) const;
    bool ApplyFile(const std::string& path, std::string& error);
    bool ApplyEnvironment(std::string& error);
};
