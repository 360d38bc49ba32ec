#pragma once
#include <string>

namespace Ombrix::ServerUtilities {

// The service settings supplied with the build, read from the app settings
// (config file, then environment) with defaults that point at the local
// reference service on loopback. Salts are secrets: never log them. The
// salt variables are the ones the reference service reads, so one
// environment configures both sides.
//   serviceBaseAddress  SKARVO_SERVICE_BASE_ADDRESS
//   serviceSalt         SKARVO_SERVICE_SALT
//   textAddress         SKARVO_TEXT_ADDRESS
//   serviceTextSalt     SKARVO_SERVICE_TEXT_SALT
//   serviceTextHash     SKARVO_SERVICE_TEXT_HASH (MD5, Sha256, Sha256Base64 or 0, 1, 2)
class ServerConfig {
public:
    static std::string BaseAddress();
    static std::string SharedSalt();
    static std::string TextAddress();
    static std::string TextSalt();
    static int TextHashMethod();

    // The base address followed by `path` ("/app/getCountries.aspx").
    static std::string Endpoint(const std::string& path);
};

}  // namespace Ombrix::ServerUtilities
