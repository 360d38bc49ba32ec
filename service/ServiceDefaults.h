#pragma once

#include "platform/system/SharedDefaults.h"

// Built-in defaults of the reference service, beside those it shares with the
// app (address, salts, text container). Deployments override every value
// (config file or environment).
struct ServiceDefaults : SharedDefaults {
    static constexpr const char* databasePath = "skarvo-service.db";
    static constexpr const char* outboxPath = "outbox";
    static constexpr const char* picturePath = "/pictures/";
    static constexpr const char* healthPath = "/health";
    static constexpr const char* metricsPath = "/metrics";
    static constexpr const char* mailFrom = "Skarvo Configurator <no-reply@skarvo.example>";
    static constexpr const char* mailSubject = "Your Skarvo configuration";

    static constexpr int threads = 0;
    static constexpr int saveThreads = 4;
    static constexpr long long maxBodyBytes = 16LL * 1024 * 1024;
    // Request bodies held in memory at once, over all connections.
    static constexpr long long bodyBudgetBytes = 256LL * 1024 * 1024;
    // Recent getScene answers kept in memory.
    static constexpr long long sceneCacheBytes = 64LL * 1024 * 1024;
    // Models of stored scenes: built by the exporter program, kept in memory.
    static constexpr int modelTimeoutSeconds = 30;
    static constexpr long long modelMaxBytes = 64LL * 1024 * 1024;
    static constexpr long long modelCacheBytes = 256LL * 1024 * 1024;
    static constexpr int keepAliveSeconds = 5;
    static constexpr int keepAliveMaxRequests = 10000;
    static constexpr int headerTimeoutSeconds = 10;
    static constexpr int bodyTimeoutSeconds = 15;
    static constexpr int maxConnections = 10000;
    static constexpr int maxConnectionsPerClient = 256;
    static constexpr int listenBacklog = 1024;
    static constexpr int mailMaxAttempts = 8;
    static constexpr int mailRetrySeconds = 30;
    static constexpr int maxPendingMails = 1000;
    // Saves per hour: a dealer's showroom behind one address, one customer's address.
    static constexpr int saveLimitPerClient = 600;
    static constexpr int saveLimitPerRecipient = 60;
};
