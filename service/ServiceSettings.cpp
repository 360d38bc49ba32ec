/*
 * Builds the service's settings in layers and checks the result. Load starts from Defaults,
 * applies the JSON file if one is named, then the environment, so a later layer replaces the
 * values of an earlier one. Load judges whether values can be read; ranges and combinations are
 * left to Validate, which has to be called afterwards. The rows of numberSettings drive the
 * environment names and ranges of integer settings, and Number and Integer tie a row's key to its
 * field. A new row therefore needs an entry in one of these two and a default.
 */
#include "service/ServiceSettings.h"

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
// Used when the build does not define the directory. Defaults takes the value as it stands, so
// unlike a catalogueDir from a config file it is not resolved against that file's directory.
#define SKARVO_SERVICE_CATALOGUE_DIR "content/catalogue"
#endif

namespace {

// True only if the whole text is one decimal number that fits: an empty text, 80x, a leading space
// or plus sign, and an overflow all fail. A minus sign is accepted, so -5 passes and is left to
// the range checks. After a failure out may have changed, as 80x leaves 80 in it.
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
    // Empty means not set for paths such as outboxPath and must stay empty; joining it would turn
    // it into the config file's own directory.
    if (value.empty()) return value;
    std::filesystem::path p(value);
    if (p.is_absolute()) return value;
    // Normalised as text, without looking at the disk: base /srv/conf with ../data/x.db gives
    // /srv/data/x.db.
    return (base / p).lexically_normal().string();
}

// Validate compares the configurable textPath with these fixed paths; the match is case-sensitive.
// Anything that begins with the picture prefix is reserved too. A new fixed form path belongs in
// this list.
bool IsReservedPath(const std::string& path) {
    static const char* const reserved[] = {"/app/getCountries.aspx",    "/app/getLanguages.aspx", "/app/getDealer.aspx",
                                           "/app/getSceneGallery.aspx", "/app/getPricelist.aspx", "/app/getScene.aspx",
                                           "/app/SaveAndSandScene.aspx"};
    for (const char* r : reserved)
        if (path == r) return true;
    return path.rfind(ServiceDefaults::picturePath, 0) == 0;
}

struct NumberSetting {
    const char* key;
    const char* environment;
    long long min;
    long long max;
};

// Integer settings beside the port: config key, environment name, range.
const NumberSetting numberSettings[] = {
    {"threads", "SKARVO_SERVICE_THREADS", 0, 256},
    {"saveThreads", "SKARVO_SERVICE_SAVE_THREADS", 1, 256},
    {"maxBodyBytes", "SKARVO_SERVICE_MAX_BODY", 1024, 1LL << 32},
    {"bodyBudgetBytes", "SKARVO_SERVICE_BODY_BUDGET", 1024, 1LL << 40},
    {"sceneCacheBytes", "SKARVO_SERVICE_SCENE_CACHE", 0, 1LL << 40},
    {"keepAliveSeconds", "SKARVO_SERVICE_KEEP_ALIVE", 1, 3600},
    {"keepAliveMaxRequests", "SKARVO_SERVICE_KEEP_ALIVE_REQUESTS", 1, 1 << 30},
    {"headerTimeoutSeconds", "SKARVO_SERVICE_HEADER_TIMEOUT", 1, 3600},
    {"bodyTimeoutSeconds", "SKARVO_SERVICE_BODY_TIMEOUT", 1, 3600},
    {"maxConnections", "SKARVO_SERVICE_MAX_CONNECTIONS", 1, 1 << 20},
    {"maxConnectionsPerClient", "SKARVO_SERVICE_MAX_CONNECTIONS_PER_CLIENT", 1, 1 << 20},
    {"mailMaxAttempts", "SKARVO_SERVICE_MAIL_ATTEMPTS", 1, 1000},
    {"mailRetrySeconds", "SKARVO_SERVICE_MAIL_RETRY", 1, 86400},
    {"maxPendingMails", "SKARVO_SERVICE_MAX_PENDING_MAILS", 1, 1 << 30},
    {"saveLimitPerClient", "SKARVO_SERVICE_SAVES_PER_CLIENT", 0, 1 << 30},
    {"saveLimitPerRecipient", "SKARVO_SERVICE_SAVES_PER_RECIPIENT", 0, 1 << 30},
    {"modelTimeoutSeconds", "SKARVO_SERVICE_MODEL_TIMEOUT", 1, 3600},
    {"modelMaxBytes", "SKARVO_SERVICE_MODEL_MAX_BYTES", 1024, 1LL << 32},
    {"modelCacheBytes", "SKARVO_SERVICE_MODEL_CACHE", 0, 1LL << 40},
};

}  // namespace

// Null means the key has no long long field, and callers then try Integer. A key belongs in only
// one of the two lookups, because the first match is used.
long long* ServiceSettings::Number(const std::string& key) {
    if (key == "maxBodyBytes") return &maxBodyBytes;
    if (key == "bodyBudgetBytes") return &bodyBudgetBytes;
    if (key == "sceneCacheBytes") return &sceneCacheBytes;
    if (key == "modelMaxBytes") return &modelMaxBytes;
    if (key == "modelCacheBytes") return &modelCacheBytes;
    return nullptr;
}

// Each numberSettings key that Number does not know must be listed here, since NumbersInRange
// dereferences the result without testing it.
int* ServiceSettings::Integer(const std::string& key) {
    if (key == "threads") return &threads;
    if (key == "saveThreads") return &saveThreads;
    if (key == "keepAliveSeconds") return &keepAliveSeconds;
    if (key == "keepAliveMaxRequests") return &keepAliveMaxRequests;
    if (key == "headerTimeoutSeconds") return &headerTimeoutSeconds;
    if (key == "bodyTimeoutSeconds") return &bodyTimeoutSeconds;
    if (key == "maxConnections") return &maxConnections;
    if (key == "maxConnectionsPerClient") return &maxConnectionsPerClient;
    if (key == "mailMaxAttempts") return &mailMaxAttempts;
    if (key == "mailRetrySeconds") return &mailRetrySeconds;
    if (key == "maxPendingMails") return &maxPendingMails;
    if (key == "saveLimitPerClient") return &saveLimitPerClient;
    if (key == "saveLimitPerRecipient") return &saveLimitPerRecipient;
    if (key == "modelTimeoutSeconds") return &modelTimeoutSeconds;
    return nullptr;
}

// Returns false for a key neither lookup knows and leaves ranges to Validate. For threads,
// 3000000000 does not fit an int and is stored as -1, which lies below the smallest min in the
// table and so is reported there.
bool ServiceSettings::SetNumber(const std::string& key, long long value) {
    if (long long* wide = Number(key)) {
        *wide = value;
        return true;
    }
    if (int* narrow = Integer(key)) {
        // Out of int range fails the range check instead of wrapping.
        *narrow = value < INT_MIN || value > INT_MAX ? -1 : static_cast<int>(value);
        return true;
    }
    return false;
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
    s.maxBodyBytes = ServiceDefaults::maxBodyBytes;
    s.bodyBudgetBytes = ServiceDefaults::bodyBudgetBytes;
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

// Whatever out held is replaced first. On false, error tells the first problem and out may be
// partly filled, so it must not be used then.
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
    // Parsing with exceptions off gives a discarded value on a syntax error. That is no object, so
    // malformed text and a valid non-object such as a list end in the same error.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (!doc.is_object()) {
        error = "config file is not a JSON object: " + path;
        return false;
    }
    // Made absolute first, because a bare file name has no parent path and its directory would be
    // lost.
    const std::filesystem::path base = std::filesystem::absolute(path).parent_path();
    for (auto& item : doc.items()) {
        // Named copies: clang 14 cannot capture structured bindings in lambdas.
        const std::string key = item.key();
        const nlohmann::json& value = item.value();
        // On a wrong type the field keeps its value and error is set. isPath is true only for
        // local files and directories: textPath is a URL path, so resolving it against the
        // config's directory would break it.
        auto text_ = [&](std::string& field, bool isPath) {
            if (!value.is_string()) {
                error = "config: \"" + key + "\" must be a string";
                return false;
            }
            field = isPath ? ResolveAgainst(base, value.get<std::string>()) : value.get<std::string>();
            return true;
        };
        auto number = [&](auto& field) {
            if (!value.is_number_integer()) {
                error = "config: \"" + key + "\" must be an integer";
                return false;
            }
            field = value.get<std::remove_reference_t<decltype(field)>>();
            return true;
        };
        bool ok = true;
        if (key == "bindAddress")
            ok = text_(bindAddress, false);
        else if (key == "port")
            ok = number(port);
        else if (key == "databasePath")
            ok = text_(databasePath, true);
        else if (key == "databaseUrl")
            ok = text_(databaseUrl, false);
        else if (key == "salt")
            ok = text_(salt, false);
        else if (key == "textPath")
            ok = text_(textPath, false);
        else if (key == "textSalt")
            ok = text_(textSalt, false);
        else if (key == "textHashMethod") {
            // A number is turned into text so that ParseMethod judges both spellings; a negative
            // result means the method was not recognised.
            std::string name = value.is_string()           ? value.get<std::string>()
                               : value.is_number_integer() ? std::to_string(value.get<int>())
                                                           : "";
            textHashMethod = TokenHash::ParseMethod(name);
            if (textHashMethod < 0) {
                error = "config: \"textHashMethod\" must be MD5, Sha256 or Sha256Base64";
                ok = false;
            }
        } else if (key == "outboxPath")
            ok = text_(outboxPath, true);
        else if (key == "smtpUrl")
            ok = text_(smtpUrl, false);
        else if (key == "smtpUser")
            ok = text_(smtpUser, false);
        else if (key == "smtpPassword")
            ok = text_(smtpPassword, false);
        else if (key == "mailFrom")
            ok = text_(mailFrom, false);
        else if (key == "mailSubject")
            ok = text_(mailSubject, false);
        else if (key == "staticDir")
            ok = text_(staticDir, true);
        else if (key == "pictureBaseUrl")
            ok = text_(pictureBaseUrl, false);
        else if (key == "catalogueDir")
            ok = text_(catalogueDir, true);
        else if (key == "modelExporter")
            ok = text_(modelExporter, true);
        else if (key == "modelContentDir")
            ok = text_(modelContentDir, true);
        else if (key == "trustedProxies") {
            // The list replaces the earlier one. ok can only fall from here: one entry that is no
            // string makes the whole setting fail.
            ok = value.is_array();
            trustedProxies.clear();
            for (auto& address : value)
                if (address.is_string())
                    trustedProxies.push_back(address.get<std::string>());
                else
                    ok = false;
            if (!ok) error = "config: \"trustedProxies\" must be a list of addresses";
        } else if (Number(key) || Integer(key)) {
            // Only the type is checked here; a value out of range is stored and reported by
            // Validate.
            ok = value.is_number_integer();
            if (ok)
                SetNumber(key, value.get<long long>());
            else
                error = "config: \"" + key + "\" must be an integer";
        } else {
            // A misspelt key would silently fall back to a default (a salt, say).
            error = "config: unknown setting \"" + key + "\"";
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

// Variables that are not set leave their field alone. One set to an empty text clears a string
// field, even if the file filled it, but is an error for a number. Paths are taken as given and
// not resolved against the config file.
bool ServiceSettings::ApplyEnvironment(std::string& error) {
    auto env = [](const char* name, std::string& field) {
        if (const char* v = std::getenv(name)) field = v;
    };
    // Serves port, which has no row in numberSettings. An unset variable counts as success.
    auto envNumber = [&](const char* name, auto& field) {
        const char* v = std::getenv(name);
        if (!v) return true;
        long long n = 0;
        if (!ParseLong(v, n)) {
            error = std::string(name) + " must be an integer";
            return false;
        }
        field = static_cast<std::remove_reference_t<decltype(field)>>(n);
        return true;
    };
    env("SKARVO_SERVICE_BIND", bindAddress);
    env("SKARVO_SERVICE_DATABASE", databasePath);
    env("SKARVO_SERVICE_DATABASE_URL", databaseUrl);
    env("SKARVO_SERVICE_SALT", salt);
    env("SKARVO_SERVICE_TEXT_PATH", textPath);
    env("SKARVO_SERVICE_TEXT_SALT", textSalt);
    env("SKARVO_SERVICE_OUTBOX", outboxPath);
    env("SKARVO_SERVICE_SMTP_URL", smtpUrl);
    env("SKARVO_SERVICE_SMTP_USER", smtpUser);
    env("SKARVO_SERVICE_SMTP_PASSWORD", smtpPassword);
    env("SKARVO_SERVICE_MAIL_FROM", mailFrom);
    env("SKARVO_SERVICE_MAIL_SUBJECT", mailSubject);
    env("SKARVO_SERVICE_STATIC_DIR", staticDir);
    env("SKARVO_SERVICE_PICTURE_BASE", pictureBaseUrl);
    env("SKARVO_SERVICE_CATALOGUE", catalogueDir);
    env("SKARVO_SERVICE_MODEL_EXPORTER", modelExporter);
    env("SKARVO_SERVICE_MODEL_CONTENT", modelContentDir);
    if (const char* v = std::getenv("SKARVO_SERVICE_TRUSTED_PROXIES")) {
        trustedProxies.clear();
        std::string list = v;
        for (size_t start = 0; start <= list.size();) {
            // min turns npos into the list's length, so the last entry needs no comma after it.
            // For "a,b," the starts are 0, 2 and 4: a and b are stored, the empty rest at 4 is
            // dropped, and start 5 ends the loop. Spaces are not trimmed, and Validate refuses an
            // entry that holds one.
            size_t comma = std::min(list.find(',', start), list.size());
            std::string address = list.substr(start, comma - start);
            if (!address.empty()) trustedProxies.push_back(address);
            start = comma + 1;
        }
    }
    if (const char* v = std::getenv("SKARVO_SERVICE_TEXT_HASH")) {
        textHashMethod = TokenHash::ParseMethod(v);
        if (textHashMethod < 0) {
            error = "SKARVO_SERVICE_TEXT_HASH must be MD5, Sha256 or Sha256Base64";
            return false;
        }
    }
    if (!envNumber("SKARVO_SERVICE_PORT", port)) return false;
    for (auto& setting : numberSettings) {
        const char* v = std::getenv(setting.environment);
        if (!v) continue;
        long long n = 0;
        if (!ParseLong(v, n)) {
            error = std::string(setting.environment) + " must be an integer";
            return false;
        }
        // The result can be ignored, since each key in the table has a field.
        SetNumber(setting.key, n);
    }
    return true;
}

// Stops at the first rule that fails, with error set, and leaves error alone when all pass. Port 0
// is allowed and lets the system pick a free port. databasePath must be set even if databaseUrl
// is, and mail needs an outbox, an SMTP address or both.
bool ServiceSettings::Validate(std::string& error) const {
    if (port < 0 || port > 65535)
        error = "port must be 0..65535";
    else if (bindAddress.empty())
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
                 // Looks at the characters, not the form: digits, hex letters, dots and colons
                 // cover IPv4 and IPv6, while a host name such as localhost is refused, as is a
                 // network range because of its slash.
                 return a.empty() || a.find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos;
             }))
        error = "trustedProxies must hold IP addresses";
    else
        return true;
    return false;
}

bool ServiceSettings::NumbersInRange(std::string& error) const {
    for (auto& setting : numberSettings) {
        // Number and Integer return writable pointers and are not const, so this const method
        // casts; it only reads through them.
        auto* self = const_cast<ServiceSettings*>(this);
        long long value = self->Number(setting.key) ? *self->Number(setting.key) : *self->Integer(setting.key);
        // Both limits are allowed values: threads may be 256, while 257 gives the error "threads
        // must be 0..256".
        if (value < setting.min || value > setting.max) {
            error = std::string(setting.key) + " must be " + std::to_string(setting.min) + ".." +
                    std::to_string(setting.max);
            return false;
        }
    }
    return true;
}

// A configured pictureBaseUrl is the base; otherwise one is put together from bindAddress and
// boundPort, the port really in use, which differs from port when that is 0.
std::string ServiceSettings::PictureBase(int boundPort) const {
    std::string base = pictureBaseUrl;
    if (base.empty()) {
        std::string host = bindAddress;
        // The wildcard addresses can be bound but are no destination for a link, so loopback is
        // used, which works only on the same machine. This has to come before the brackets, or ::
        // would already be [::] and no longer match.
        if (host == "0.0.0.0" || host == "::") host = "127.0.0.1";
        // An IPv6 address in a URL needs brackets, or its colons would run into the port: ::1
        // becomes [::1].
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        base = "http://" + host + ":" + std::to_string(boundPort);
    }
    // picturePath is appended as it stands, so slashes at the end of the base go first; a base
    // ending in two loses both.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + ServiceDefaults::picturePath;
}
