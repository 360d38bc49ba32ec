#include "data/server/ServerConfig.h"

#include <set>

#include "platform/system/Log.h"
#include "platform/system/Settings.h"
#include "service/ServiceDefaults.h"

namespace Ombrix::ServerUtilities {

namespace {
bool IsLoopback(const std::string& address) {
    for (const char* host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        std::string h(host);
        if (address.rfind(h, 0) == 0 && (address.size() == h.size() || address[h.size()] == ':' ||
                                         address[h.size()] == '/'))
            return true;
    }
    return false;
}

std::string Checked(const std::string& key, const std::string& address) {
    // Plain HTTP is only for the local reference service.
    static std::set<std::string> warned;
    if (address.rfind("https://", 0) != 0 && !IsLoopback(address) && warned.insert(key + address).second)
        Log::Warning("Setting " + key + " is not an HTTPS address; requests are not protected");
    return address;
}
}  // namespace

std::string ServerConfig::BaseAddress() {
    std::string base = Settings::App().GetString("serviceBaseAddress", ServiceDefaults::baseAddress);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return Checked("serviceBaseAddress", base);
}

std::string ServerConfig::SharedSalt() { return Settings::App().GetString("serviceSalt", ServiceDefaults::salt); }

std::string ServerConfig::TextAddress() {
    return Checked("textAddress", Settings::App().GetString("textAddress", ServiceDefaults::textAddress));
}

std::string ServerConfig::TextSalt() { return Settings::App().GetString("serviceTextSalt", ServiceDefaults::textSalt); }

int ServerConfig::TextHashMethod() {
    std::string text = Settings::App().GetString("serviceTextHash", "");
    if (text.empty()) return ServiceDefaults::textHashMethod;
    if (text == "MD5" || text == "0") return 0;
    if (text == "Sha256" || text == "1") return 1;
    if (text == "Sha256Base64" || text == "2") return 2;
    Log::Warning("Setting serviceTextHash is not MD5, Sha256 or Sha256Base64; the default is used");
    return ServiceDefaults::textHashMethod;
}

std::string ServerConfig::Endpoint(const std::string& path) { return BaseAddress() + path; }

}  // namespace Ombrix::ServerUtilities
