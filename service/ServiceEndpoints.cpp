#include "service/ServiceEndpoints.h"

#include "service/AnswerCache.h"
#include "service/Base64.h"
#include "service/EmailAddress.h"
#include "service/FormFields.h"
#include "service/MailMessage.h"
#include "service/MailSender.h"
#include "service/SceneId.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceLog.h"
#include "service/ServiceSettings.h"
#include "service/ServiceStore.h"
#include "service/TokenHash.h"
#include "service/UrlCoding.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <optional>

using nlohmann::ordered_json;

namespace {

constexpr int md5Method = 0;

// Strict decimal 32-bit integer with optional sign, nothing else.
bool ParseId(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    const char* begin = text.data();
    if (*begin == '+')
        ++begin;
    const char* end = text.data() + text.size();
    if (begin == end)
        return false;
    auto result = std::from_chars(begin, end, out);
    return result.ec == std::errc() && result.ptr == end;
}

std::string MissingField(const FormFields& form, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (!form.Find(name))
            return std::string("Missing field: ") + name;
    return {};
}

std::string ImageMime(const std::string& bytes)
{
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return "image/jpeg";
    if (bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return "image/png";
    return {};
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Catalogue answers are built once per catalogue generation; unknown keys
// are never cached, so the cache holds at most the catalogue's own entries.
template <class Build>
AnswerCache::Body Cached(AnswerCache& cache, const std::string& key, Build build)
{
    int64_t generation = cache.Generation();
    if (auto body = cache.Find(key))
        return body;
    std::optional<ordered_json> record = build();
    if (!record)
        return nullptr;
    return cache.Put(key, ServiceAnswer::Success(std::move(*record)), generation);
}

} // namespace

ServiceEndpoints::ServiceEndpoints(const ServiceSettings& settings, ServiceStore& store, MailSender& mail,
                                   AnswerCache& cache)
    : _settings(settings), _store(store), _mail(mail), _cache(cache)
{
}

ServiceEndpoints::Answer ServiceEndpoints::Refuse(const char* endpoint, const std::string& status) const
{
    ServiceLog::Info(std::string(endpoint) + " refused: " + status);
    return {200, ServiceAnswer::Failure(status)};
}

std::string ServiceEndpoints::CheckToken(const FormFields& form) const
{
    std::string missing = MissingField(form, {"tokenID", "token"});
    if (!missing.empty())
        return missing;
    if (!TokenHash::Verify(*form.Find("tokenID"), _settings.salt, md5Method, *form.Find("token")))
        return "Invalid token";
    return {};
}

ServiceEndpoints::Answer ServiceEndpoints::Countries(const FormFields& form)
{
    std::string problem = CheckToken(form);
    if (!problem.empty())
        return Refuse("getCountries", problem);
    auto body = Cached(_cache, "countries", [&] { return std::optional<ordered_json>(_store.Countries()); });
    return {200, *body};
}

ServiceEndpoints::Answer ServiceEndpoints::Languages(const FormFields& form)
{
    std::string problem = CheckToken(form);
    if (!problem.empty())
        return Refuse("getLanguages", problem);
    auto body = Cached(_cache, "languages", [&] { return std::optional<ordered_json>(_store.Languages()); });
    return {200, *body};
}

ServiceEndpoints::Answer ServiceEndpoints::Dealer(const FormFields& form)
{
    std::string problem = CheckToken(form);
    if (problem.empty())
        problem = MissingField(form, {"dealerEmail"});
    if (!problem.empty())
        return Refuse("getDealer", problem);
    const std::string email = Lower(*form.Find("dealerEmail"));
    auto body = Cached(_cache, "dealer:" + email, [&] { return _store.Dealer(email); });
    if (!body)
        return Refuse("getDealer", "Unknown dealer");
    return {200, *body};
}

ServiceEndpoints::Answer ServiceEndpoints::Gallery(const FormFields& form)
{
    std::string problem = CheckToken(form);
    if (problem.empty())
        problem = MissingField(form, {"dealer"});
    if (!problem.empty())
        return Refuse("getSceneGallery", problem);
    const std::string dealer = Lower(*form.Find("dealer"));
    auto body = Cached(_cache, "gallery:" + dealer, [&] { return _store.Gallery(dealer); });
    if (!body)
        return Refuse("getSceneGallery", "Unknown dealer");
    return {200, *body};
}

ServiceEndpoints::Answer ServiceEndpoints::Pricelist(const FormFields& form)
{
    std::string problem = CheckToken(form);
    if (problem.empty())
        problem = MissingField(form, {"countryID"});
    if (!problem.empty())
        return Refuse("getPricelist", problem);
    int country = 0;
    if (!ParseId(*form.Find("countryID"), country))
        return Refuse("getPricelist", "Invalid country id");
    auto body = Cached(_cache, "pricelist:" + std::to_string(country), [&] { return _store.Pricelist(country); });
    if (!body)
        return Refuse("getPricelist", "Unknown country");
    return {200, *body};
}

ServiceEndpoints::Answer ServiceEndpoints::Scene(const FormFields& form)
{
    std::string problem = MissingField(form, {"token", "sceneID"});
    if (!problem.empty())
        return Refuse("getScene", problem);
    const std::string& id = *form.Find("sceneID");
    // The scene id itself is the signed text; no tokenID is sent.
    if (!TokenHash::Verify(id, _settings.salt, md5Method, *form.Find("token")))
        return Refuse("getScene", "Invalid token");
    auto data = _store.SceneData(id);
    if (!data)
        return Refuse("getScene", "Scene not found");
    return {200, ServiceAnswer::Success({{"sceneData", std::move(*data)}})};
}

ServiceEndpoints::Answer ServiceEndpoints::Texts(const FormFields& form)
{
    std::string problem = MissingField(form, {"tokenID", "languageID", "token"});
    if (!problem.empty())
        return Refuse("texts", problem);
    if (!TokenHash::Verify(*form.Find("tokenID"), _settings.textSalt, _settings.textHashMethod, *form.Find("token")))
        return Refuse("texts", "Invalid token");
    int language = 0;
    if (!ParseId(*form.Find("languageID"), language))
        return Refuse("texts", "Invalid language id");
    auto body = Cached(_cache, "texts:" + std::to_string(language), [&] { return _store.Texts(language); });
    if (!body)
        return Refuse("texts", "Unknown language");
    return {200, *body};
}

ServiceEndpoints::Answer ServiceEndpoints::SaveAndSend(const FormFields& form)
{
    const char* name = "SaveAndSandScene";
    std::string problem = MissingField(form, {"tokenID", "token", "sceneData", "tekst", "image", "email"});
    if (!problem.empty())
        return Refuse(name, problem);
    const std::string& email = *form.Find("email");
    // The recipient address is the signed text: a token made for any other
    // address (or a tokenID that differs from it) is refused.
    if (*form.Find("tokenID") != email
        || !TokenHash::Verify(email, _settings.salt, md5Method, *form.Find("token")))
        return Refuse(name, "Invalid token");
    if (!EmailAddress::IsValid(email))
        return Refuse(name, "Invalid e-mail address");

    const std::string& sceneData = *form.Find("sceneData");
    ordered_json scene = ordered_json::parse(sceneData, nullptr, false);
    if (scene.is_discarded() || !scene.is_object())
        return Refuse(name, "Invalid scene data");

    auto image = Base64::Decode(*form.Find("image"));
    std::string mime = image ? ImageMime(*image) : std::string();
    if (mime.empty())
        return Refuse(name, "Invalid image");

    MailMessage::Parts parts;
    parts.from = _settings.mailFrom;
    parts.to = email;
    parts.subject = _settings.mailSubject;
    parts.html = UrlCoding::Decode(*form.Find("tekst"));
    parts.image = std::move(*image);
    parts.imageMime = mime;

    std::string id = SceneId::Generate();
    if (_store.SceneExists(id))
        id = SceneId::Generate();
    parts.sceneId = id;
    const std::string message = MailMessage::Build(parts);

    _store.StoreScene(id, sceneData, email, _mail.Transport());
    std::string error;
    if (!_mail.Deliver(message, email, id, error)) {
        // A scene whose mail never left is taken back, so a retry starts clean.
        _store.RemoveScene(id);
        ServiceLog::Warning("mail delivery failed: " + error);
        return {200, ServiceAnswer::Failure("Mail could not be sent")};
    }
    ServiceLog::Info("stored scene " + id + " and sent it by " + _mail.Transport());
    return {200, ServiceAnswer::Success({{"sceneID", id}})};
}
