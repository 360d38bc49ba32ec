/*
 * Carries each request as one HTTP exchange with a service on the loopback address and copies the
 * outcome into a plain Reply. Post encodes its fields and hands the body to PostRaw; PostRaw,
 * PostMultipart and Get make a fresh client per call and pass its result through ToReply, so no
 * connection outlives a call. The static helpers build the signed fields a caller passes in and
 * need no port.
 */
#include "ServiceClient.h"

#include "platform/system/TokenHash.h"
#include "platform/system/UrlEscape.h"
#include "service/SceneId.h"

#include <httplib.h>

namespace {

ServiceClient::Reply ToReply(const httplib::Result& result)
{
    ServiceClient::Reply reply;
    // Without an answer the status stays 0, which no HTTP response carries, so callers can poll
    // for a service that is not up yet.
    if (!result)
        return reply;
    reply.status = result->status;
    reply.body = result->body;
    reply.contentType = result->get_header_value("Content-Type");
    // The last argument turns exceptions off, so a picture body does not throw here.
    reply.json = nlohmann::json::parse(reply.body, nullptr, false);
    return reply;
}

httplib::Client MakeClient(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(10, 0);
    client.set_read_timeout(30, 0);
    return client;
}

} // namespace

std::string ServiceClient::Escape(const std::string& text)
{
    return UrlEscape::Escape(text);
}

std::string ServiceClient::EscapeBody(const std::string& text)
{
    std::string out = Escape(text);
    std::string spaced;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 3, "%20") == 0) {
            spaced += '+';
            // Two characters are skipped here and the third by the loop: "a%20b" becomes "a+b".
            i += 2;
        } else {
            spaced += out[i];
        }
    }
    return spaced;
}

std::string ServiceClient::Guid()
{
    std::string hex = SceneId::Generate();
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-"
           + hex.substr(20);
}

std::string ServiceClient::Md5Token(const std::string& source, const std::string& salt)
{
    return TokenHash::Md5Hex(source + salt);
}

Fields ServiceClient::GuidSigned(const std::string& salt, const Fields& extra)
{
    std::string id = Guid();
    Fields fields = {{"tokenID", id}, {"token", Md5Token(id, salt)}};
    fields.insert(fields.end(), extra.begin(), extra.end());
    return fields;
}

ServiceClient::Reply ServiceClient::Post(const std::string& path, const Fields& fields) const
{
    std::string body;
    // The body is empty for the first pair alone, since "=" is appended even for empty fields.
    for (auto& [key, value] : fields)
        body += (body.empty() ? "" : "&") + Escape(key) + "=" + Escape(value);
    return PostRaw(path, body, "application/x-www-form-urlencoded");
}

ServiceClient::Reply ServiceClient::PostMultipart(const std::string& path, const Fields& fields) const
{
    httplib::MultipartFormDataItems items;
    for (auto& [key, value] : fields)
        items.push_back({key, value, "", ""});
    auto client = MakeClient(_port);
    return ToReply(client.Post(path.c_str(), items));
}

ServiceClient::Reply ServiceClient::PostRaw(const std::string& path, const std::string& body,
                                            const std::string& contentType) const
{
    auto client = MakeClient(_port);
    return ToReply(client.Post(path.c_str(), body, contentType.c_str()));
}

ServiceClient::Reply ServiceClient::Get(const std::string& path) const
{
    auto client = MakeClient(_port);
    return ToReply(client.Get(path.c_str()));
}
