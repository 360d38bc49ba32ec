#include "service/ServiceSettings.h"

#include "platform/system/JsonText.h"
#include "platform/system/ReachProbe.h"
#include "platform/system/TokenHash.h"
#include "service/ServiceDefaults.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef SKARVO_SERVICE_CATALOGUE_DIR
#define SKARVO_SERVICE_CATALOGUE_DIR "content/catalogue"
#endif

namespace {

bool ParseLong(const std::string& text, long long& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Paths in a config file are relative to that file, so a config can travel
// with its database and outbox.
std::string ResolveAgainst(const std::filesystem::path& base, const std::string& value) {
    if (value.empty()) return value;
    std::filesystem::path p(value);
    if (p.is_absolute()) return value;
    return (base / p).lexically_normal().string();
}

bool IsReservedPath(const std::string& path) {
    static const char* const reserved[] = {"/app/getCountries.aspx",    "/app/getLanguages.aspx", "/app/getDealer.aspx",
                                           "/app/getSceneGallery.aspx", "/app/getPricelist.aspx", "/app/getScene.aspx",
                                           "/app/SaveAndSandScene.aspx"};
    for (const char* r : reserved)
        if (path == r) return true;
    return path.rfind(ServiceDefaults::picturePath, 0) == 0;
}

// One line per setting: its config key, its environment variable, what it
// holds, and for integers the range Validate allows.
struct Key {
    enum Kind { Text, Path, Int, Long, HashMethod, Addresses };
    const char* name;
    const char* environment;
    Kind kind;
    std::string ServiceSettings::*text = nullptr;
    int ServiceSettings::*integer = nullptr;
    long long ServiceSettings::*wide = nullptr;
    long long min = 0;
    long long max = 0;
};

Key TextKey(const char* name, const char* environment, std::string ServiceSettings::*field, bool isPath = false) {
    return {name, environment, isPath ? Key::Path : Key::Text, field};
}

Key IntKey(const char* name, const char* environment, int ServiceSettings::*field, long long min, long long max) {
    return {name, environment, Key::Int, nullptr, field, nullptr, min, max};
}

Key LongKey(const char* name, const char* environment, long long ServiceSettings::*field, long long min,
            long long max) {
    return {name, environment, Key::Long, nullptr, nullptr, field, min, max};
}

using S = ServiceSettings;
const Key keys[] = {
    TextKey("bindAddress", "SKARVO_SERVICE_BIND", &S::bindAddress),
    IntKey("port", "SKARVO_SERVICE_PORT", &S::port, 0, 65535),
    TextKey("databasePath", "SKARVO_SERVICE_DATABASE", &S::databasePath, true),
    TextKey("databaseUrl", "SKARVO_SERVICE_DATABASE_URL", &S::databaseUrl),
    TextKey("salt", "SKARVO_SERVICE_SALT", &S::salt),
    TextKey("textPath", "SKARVO_SERVICE_TEXT_PATH", &S::textPath),
    TextKey("textSalt", "SKARVO_SERVICE_TEXT_SALT", &S::textSalt),
    {"textHashMethod", "SKARVO_SERVICE_TEXT_HASH", Key::HashMethod},
    TextKey("outboxPath", "SKARVO_SERVICE_OUTBOX", &S::outboxPath, true),
    TextKey("smtpUrl", "SKARVO_SERVICE_SMTP_URL", &S::smtpUrl),
    TextKey("smtpUser", "SKARVO_SERVICE_SMTP_USER", &S::smtpUser),
    TextKey("smtpPassword", "SKARVO_SERVICE_SMTP_PASSWORD", &S::smtpPassword),
    TextKey("mailFrom", "SKARVO_SERVICE_MAIL_FROM", &S::mailFrom),
    TextKey("mailSubject", "SKARVO_SERVICE_MAIL_SUBJECT", &S::mailSubject),
    TextKey("staticDir", "SKARVO_SERVICE_STATIC_DIR", &S::staticDir, true),
    TextKey("pictureBaseUrl", "SKARVO_SERVICE_PICTURE_BASE", &S::pictureBaseUrl),
    TextKey("catalogueDir", "SKARVO_SERVICE_CATALOGUE", &S::catalogueDir, true),
    TextKey("modelExporter", "SKARVO_SERVICE_MODEL_EXPORTER", &S::modelExporter, true),
    TextKey("modelContentDir", "SKARVO_SERVICE_MODEL_CONTENT", &S::modelContentDir, true),
    {"trustedProxies", "SKARVO_SERVICE_TRUSTED_PROXIES", Key::Addresses},
    IntKey("threads", "SKARVO_SERVICE_THREADS", &S::threads, 0, 256),
    IntKey("saveThreads", "SKARVO_SERVICE_SAVE_THREADS", &S::saveThreads, 1, 256),
    IntKey("databaseThreads", "SKARVO_SERVICE_DATABASE_THREADS", &S::databaseThreads, 1, 256),
    IntKey("databaseTimeoutSeconds", "SKARVO_SERVICE_DATABASE_TIMEOUT", &S::databaseTimeoutSeconds, 1, 3600),
    LongKey("maxBodyBytes", "SKARVO_SERVICE_MAX_BODY", &S::maxBodyBytes, 1024, 1LL << 32),
    LongKey("bodyBudgetBytes", "SKARVO_SERVICE_BODY_BUDGET", &S::bodyBudgetBytes, 1024, 1LL << 40),
    LongKey("connectionMemoryBytes", "SKARVO_SERVICE_CONNECTION_MEMORY", &S::connectionMemoryBytes, 1LL << 20,
            1LL << 40),
    LongKey("sceneCacheBytes", "SKARVO_SERVICE_SCENE_CACHE", &S::sceneCacheBytes, 0, 1LL << 40),
    IntKey("keepAliveSeconds", "SKARVO_SERVICE_KEEP_ALIVE", &S::keepAliveSeconds, 1, 3600),
    IntKey("keepAliveMaxRequests", "SKARVO_SERVICE_KEEP_ALIVE_REQUESTS", &S::keepAliveMaxRequests, 1, 1 << 30),
    IntKey("headerTimeoutSeconds", "SKARVO_SERVICE_HEADER_TIMEOUT", &S::headerTimeoutSeconds, 1, 3600),
    IntKey("bodyTimeoutSeconds", "SKARVO_SERVICE_BODY_TIMEOUT", &S::bodyTimeoutSeconds, 1, 3600),
    IntKey("maxConnections", "SKARVO_SERVICE_MAX_CONNECTIONS", &S::maxConnections, 1, 1 << 20),
    IntKey("maxConnectionsPerClient", "SKARVO_SERVICE_MAX_CONNECTIONS_PER_CLIENT", &S::maxConnectionsPerClient, 1,
           1 << 20),
    IntKey("mailMaxAttempts", "SKARVO_SERVICE_MAIL_ATTEMPTS", &S::mailMaxAttempts, 1, 1000),
    IntKey("mailRetrySeconds", "SKARVO_SERVICE_MAIL_RETRY", &S::mailRetrySeconds, 1, 86400),
    IntKey("maxPendingMails", "SKARVO_SERVICE_MAX_PENDING_MAILS", &S::maxPendingMails, 0, 1 << 30),
    IntKey("saveLimitPerClient", "SKARVO_SERVICE_SAVES_PER_CLIENT", &S::saveLimitPerClient, 0, 1 << 30),
    IntKey("saveLimitPerRecipient", "SKARVO_SERVICE_SAVES_PER_RECIPIENT", &S::saveLimitPerRecipient, 0, 1 << 30),
    IntKey("modelTimeoutSeconds", "SKARVO_SERVICE_MODEL_TIMEOUT", &S::modelTimeoutSeconds, 1, 3600),
    LongKey("modelMaxBytes", "SKARVO_SERVICE_MODEL_MAX_BYTES", &S::modelMaxBytes, 1024, 1LL << 32),
    LongKey("modelCacheBytes", "SKARVO_SERVICE_MODEL_CACHE", &S::modelCacheBytes, 0, 1LL << 40),
};

const Key* FindKey(const std::string& name) {
    for (const Key& key : keys)
        if (name == key.name) return &key;
    return nullptr;
}

void SetInteger(ServiceSettings& s, const Key& key, long long value) {
    if (key.wide)
        s.*key.wide = value;
    else  // out of int range fails the range check instead of wrapping
        s.*key.integer = value < INT_MIN || value > INT_MAX ? -1 : static_cast<int>(value);
}

std::vector<std::string> SplitAddresses(const std::string& list) {
    std::vector<std::string> addresses;
    for (size_t start = 0; start <= list.size();) {
        size_t comma = std::min(list.find(',', start), list.size());
        std::string address = list.substr(start, comma - start);
        if (!address.empty()) addresses.push_back(address);
        start = comma + 1;
    }
    return addresses;
}

const char* const hashMethodRule = " must be MD5, Sha256 or Sha256Base64";

}  // namespace

std::vector<std::pair<std::string, std::string>> ServiceSettings::Keys() {
    std::vector<std::pair<std::string, std::string>> names;
    for (const Key& key : keys)
        names.emplace_back(key.name, key.environment);
    return names;
}

ServiceSettings ServiceSettings::Defaults() {
    ServiceSettings s;
    s.bindAddress = ServiceDefaults::bindAddress;
    s.port = ServiceDefaults::port;
    s.databasePath = ServiceDefaults::databasePath;
    s.salt = ServiceDefaults::salt;
    s.textPath = ServiceDefaults::textPath;
    s.textSalt = ServiceDefaults::textSalt;
    s.textHashMethod = ServiceDefaults::textHashMethod;
    s.outboxPath = ServiceDefaults::outboxPath;
    s.mailFrom = ServiceDefaults::mailFrom;
    s.mailSubject = ServiceDefaults::mailSubject;
    s.catalogueDir = SKARVO_SERVICE_CATALOGUE_DIR;
    s.threads = ServiceDefaults::threads;
    s.saveThreads = ServiceDefaults::saveThreads;
    s.databaseThreads = ServiceDefaults::databaseThreads;
    s.databaseTimeoutSeconds = ServiceDefaults::databaseTimeoutSeconds;
    s.maxBodyBytes = ServiceDefaults::maxBodyBytes;
    s.bodyBudgetBytes = ServiceDefaults::bodyBudgetBytes;
    s.connectionMemoryBytes = ServiceDefaults::connectionMemoryBytes;
    s.sceneCacheBytes = ServiceDefaults::sceneCacheBytes;
    s.keepAliveSeconds = ServiceDefaults::keepAliveSeconds;
    s.keepAliveMaxRequests = ServiceDefaults::keepAliveMaxRequests;
    s.headerTimeoutSeconds = ServiceDefaults::headerTimeoutSeconds;
    s.bodyTimeoutSeconds = ServiceDefaults::bodyTimeoutSeconds;
    s.maxConnections = ServiceDefaults::maxConnections;
    s.maxConnectionsPerClient = ServiceDefaults::maxConnectionsPerClient;
    s.mailMaxAttempts = ServiceDefaults::mailMaxAttempts;
    s.mailRetrySeconds = ServiceDefaults::mailRetrySeconds;
    s.maxPendingMails = ServiceDefaults::maxPendingMails;
    s.saveLimitPerClient = ServiceDefaults::saveLimitPerClient;
    s.saveLimitPerRecipient = ServiceDefaults::saveLimitPerRecipient;
    s.modelTimeoutSeconds = ServiceDefaults::modelTimeoutSeconds;
    s.modelMaxBytes = ServiceDefaults::modelMaxBytes;
    s.modelCacheBytes = ServiceDefaults::modelCacheBytes;
    return s;
}

bool ServiceSettings::Load(const std::string& configPath, ServiceSettings& out, std::string& error) {
    out = Defaults();
    if (!configPath.empty() && !out.ApplyFile(configPath, error)) return false;
    return out.ApplyEnvironment(error);
}

bool ServiceSettings::ApplyFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read config file " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    SKARVO_REACHED("ServiceSettings");
    nlohmann::json doc;
    std::string reason;
    if (!JsonText::Parse(text.str(), doc, reason) || !doc.is_object()) {
        error = "config file is not a JSON object: " + path;
        return false;
    }
    const std::filesystem::path base = std::filesystem::absolute(path).parent_path();
    for (auto& item : doc.items()) {
        const Key* key = FindKey(item.key());
        const nlohmann::json& value = item.value();
        // A misspelt key would silently fall back to a default (a salt, say).
        if (!key) {
            error = "config: unknown setting \"" + item.key() + "\"";
            return false;
        }
        const std::string quoted = std::string("config: \"") + key->name + "\"";
        bool ok = true;
        switch (key->kind) {
            case Key::Text:
            case Key::Path:
                ok = value.is_string();
                if (!ok)
                    error = quoted + " must be a string";
                else
                    this->*key->text = key->kind == Key::Path ? ResolveAgainst(base, value.get<std::string>())
                                                              : value.get<std::string>();
                break;
            case Key::Int:
            case Key::Long:
                ok = value.is_number_integer();
                if (ok)
                    SetInteger(*this, *key, value.get<long long>());
                else
                    error = quoted + " must be an integer";
                break;
            case Key::HashMethod:
                textHashMethod = TokenHash::ParseMethod(value.is_string()           ? value.get<std::string>()
                                                        : value.is_number_integer() ? std::to_string(value.get<int>())
                                                                                    : "");
                ok = textHashMethod >= 0;
                if (!ok) error = quoted + hashMethodRule;
                break;
            case Key::Addresses:
                ok = value.is_array();
                trustedProxies.clear();
                for (auto& address : value)
                    if (address.is_string())
                        trustedProxies.push_back(address.get<std::string>());
                    else
                        ok = false;
                if (!ok) error = quoted + " must be a list of addresses";
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool ServiceSettings::ApplyEnvironment(std::string& error) {
    for (const Key& key : keys) {
        const char* v = std::getenv(key.environment);
        if (!v) continue;
        switch (key.kind) {
            case Key::Text:
            case Key::Path:
                this->*key.text = v;
                break;
            case Key::Int:
            case Key::Long: {
                long long n = 0;
                if (!ParseLong(v, n)) {
                    error = std::string(key.environment) + " must be an integer";
                    return false;
                }
                SetInteger(*this, key, n);
                break;
            }
            case Key::HashMethod:
                textHashMethod = TokenHash::ParseMethod(v);
                if (textHashMethod < 0) {
                    error = std::string(key.environment) + hashMethodRule;
                    return false;
                }
                break;
            case Key::Addresses:
                trustedProxies = SplitAddresses(v);
                break;
        }
    }
    return true;
}

bool ServiceSettings::Validate(std::string& error) const {
    if (bindAddress.empty())
        error = "bindAddress must not be empty";
    else if (databasePath.empty())
        error = "databasePath must not be empty";
    else if (!databaseUrl.empty() && databaseUrl.rfind("postgresql://", 0) != 0 &&
             databaseUrl.rfind("postgres://", 0) != 0)
        error = "databaseUrl must be a postgresql:// address";
    else if (salt.empty() || textSalt.empty())
        error = "salts must not be empty";
    else if (textHashMethod < 0 || textHashMethod > 2)
        error = "textHashMethod must be MD5, Sha256 or Sha256Base64";
    else if (textPath.size() < 2 || textPath[0] != '/' ||
             textPath.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-") !=
                 std::string::npos)
        error = "textPath must be an absolute path of letters, digits and / . _ -";
    else if (IsReservedPath(textPath))
        error = "textPath collides with another endpoint";
    else if (HasLineBreak(mailFrom) || HasLineBreak(mailSubject))
        error = "mailFrom and mailSubject must be single lines";
    else if (mailFrom.find('@') == std::string::npos)
        error = "mailFrom must hold an address";
    else if (!NumbersInRange(error))
        return false;
    else if (outboxPath.empty() && smtpUrl.empty())
        error = "either outboxPath or smtpUrl must be set";
    else if (std::any_of(trustedProxies.begin(), trustedProxies.end(), [](const std::string& a) {
                 return a.empty() || a.find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos;
             }))
        error = "trustedProxies must hold IP addresses";
    else
        return true;
    return false;
}

bool ServiceSettings::NumbersInRange(std::string& error) const {
    for (const Key& key : keys) {
        if (key.kind != Key::Int && key.kind != Key::Long) continue;
        const long long value = key.wide ? this->*key.wide : this->*key.integer;
        if (value < key.min || value > key.max) {
            error = std::string(key.name) + " must be " + std::to_string(key.min) + ".." + std::to_string(key.max);
            return false;
        }
    }
    return true;
}

std::string ServiceSettings::PictureBase(int boundPort) const {
    std::string base = pictureBaseUrl;
    if (base.empty()) {
        std::string host = bindAddress;
        if (host == "0.0.0.0" || host == "::") host = "127.0.0.1";
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        base = "http://" + host + ":" + std::to_string(boundPort);
    }
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + ServiceDefaults::picturePath;
}
