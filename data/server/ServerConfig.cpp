/*
 * Looks the service settings up on each call, with SharedDefaults as the fallback. Addresses pass
 * through Checked, which may warn but returns them unchanged. Endpoint builds on BaseAddress and
 * so shares its trimming and check.
 */
#include "data/server/ServerConfig.h"

#include <set>

#include "platform/system/Log.h"
#include "platform/system/Settings.h"
#include "platform/system/SharedDefaults.h"
#include "platform/system/TokenHash.h"

namespace Ombrix::ServerUtilities {

namespace {
bool IsLoopback(const std::string& address) {
    for (const char* host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        std::string h(host);
        // The host must end here or be followed by a port or path; otherwise a longer name that
        // merely begins with localhost would match.
        if (address.rfind(h, 0) == 0 && (address.size() == h.size() || address[h.size()] == ':' ||
                                         address[h.size()] == '/'))
            return true;
    }
    return false;
}

std::string Checked(const std::string& key, const std::string& address) {
    // Plain HTTP is only for the local reference service.
    static std::set<std::string> warned;
    // The insert comes last, so only addresses that failed both tests are remembered, and a pair
    // of key and address warns once.
    if (address.rfind("https://", 0) != 0 && !IsLoopback(address) && warned.insert(key + address).second)
        Log::Warning("Setting " + key + " is not an HTTPS address; requests are not protected");
    return address;
}
}  // namespace

std::string ServerConfig::BaseAddress() {
    // Trailing slashes are cut because endpoint paths bring their own: a base ending in "//" loses
    // both.
    std::string base = Settings::App().GetString("serviceBaseAddress", SharedDefaults::baseAddress);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return Checked("serviceBaseAddress", base);
}

std::string ServerConfig::SharedSalt() {
    return Settings::App().GetString("serviceSalt", SharedDefaults::salt);
}

std::string ServerConfig::TextAddress() {
    return Checked("textAddress", Settings::App().GetString("textAddress", SharedDefaults::textAddress));
}

std::string ServerConfig::TextSalt() {
    return Settings::App().GetString("serviceTextSalt", SharedDefaults::textSalt);
}

int ServerConfig::TextHashMethod() {
    std::string text = Settings::App().GetString("serviceTextHash", "");
    if (text.empty()) return SharedDefaults::textHashMethod;
    // 0 is a valid method, so only a negative result counts as unrecognised.
    if (int method = TokenHash::ParseMethod(text); method >= 0) return method;
    Log::Warning("Setting serviceTextHash is not MD5, Sha256 or Sha256Base64; the default is used");
    return SharedDefaults::textHashMethod;
}

std::string ServerConfig::Endpoint(const std::string& path) { return BaseAddress() + path; }

}  // namespace Ombrix::ServerUtilities
