#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

using Fields = std::vector<std::pair<std::string, std::string>>;

// Talks HTTP to a running service the way the app does: form POSTs with
// fields in a given order, plain GETs for pictures.
class ServiceClient {
public:
    struct Reply {
        int status = 0;
        std::string body;
        std::string contentType;
        nlohmann::json json; // discarded when the body is not JSON
        bool success() const { return json.is_object() && json.value("success", false); }
        std::string statusText() const { return json.is_object() ? json.value("status", std::string()) : ""; }
    };

    explicit ServiceClient(int port) : _port(port) {}

    Reply Post(const std::string& path, const Fields& fields) const;
    Reply PostMultipart(const std::string& path, const Fields& fields) const;
    Reply PostRaw(const std::string& path, const std::string& body, const std::string& contentType) const;
    Reply Get(const std::string& path) const;

    // Percent-encoding of a form value (RFC 3986 unreserved kept, space as %20).
    static std::string Escape(const std::string& text);
    // The app's URL-escaping of the mail body: UTF-8 percent-encoded, space as "+".
    static std::string EscapeBody(const std::string& text);
    static std::string Guid();
    static std::string Md5Token(const std::string& source, const std::string& salt);
    // tokenID = a fresh GUID, token = MD5(tokenID + salt), then the extra fields.
    static Fields GuidSigned(const std::string& salt, const Fields& extra = {});

private:
    int _port;
};
