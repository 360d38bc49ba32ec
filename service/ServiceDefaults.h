#pragma once

// Built-in defaults of the reference service. The app's build settings take
// the salts, the text-container path and its hash method from here, so both
// sides agree out of the box. Deployments override every value (config file
// or environment); the salts here are demo values, not secrets.
struct ServiceDefaults {
    static constexpr int port = 8470;
    static constexpr const char* bindAddress = "127.0.0.1";
    static constexpr const char* baseAddress = "http://127.0.0.1:8470";

    // Shared request salt (20 characters).
    static constexpr const char* salt = "skarvo-demo-salt-v01";

    // Display-text container: own path, salt and hash method
    // (0 = MD5, 1 = Sha256 hex, 2 = Sha256Base64).
    static constexpr const char* textPath = "/app/getTexts.aspx";
    static constexpr const char* textAddress = "http://127.0.0.1:8470/app/getTexts.aspx";
    static constexpr const char* textSalt = "skarvo-text-salt-v01";
    static constexpr int textHashMethod = 2;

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
