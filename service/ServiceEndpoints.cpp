/*
 * Answers the app's form requests with a JSON envelope, after checking that a token signs the text
 * sent with it. Reads go through Dispatch in two modes: FromMemory answers from the caches or
 * returns nothing when the store is needed, and Handle may ask the store. EarlyCheck can test the
 * token before the whole form is there; a caller that got Accepted passes signatureChecked so that
 * reads skip a second hash. Catalogue answers and scenes sit in separate caches, both tied to the
 * catalogue generation. A save uses neither cache and commits the scene and its mail in one step.
 */
#include "service/ServiceEndpoints.h"

#include "platform/system/Base64Encoding.h"
#include "platform/system/EmailAddress.h"
#include "platform/system/Log.h"
#include "platform/system/ReachProbe.h"
#include "platform/system/TokenHash.h"
#include "platform/system/UrlEscape.h"
#include "service/AnswerCache.h"
#include "service/FormFields.h"
#include "service/LogThrottle.h"
#include "service/MailMessage.h"
#include "service/MailOutbox.h"
#include "service/MailSender.h"
#include "service/SceneDataCheck.h"
#include "service/SceneId.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceMetrics.h"
#include "service/ServiceSettings.h"
#include "service/ServiceStore.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

using nlohmann::ordered_json;

namespace {

constexpr int md5Method = 0;

// Strict decimal 32-bit integer with one optional sign, nothing else.
bool ParseId(const std::string& text, int& out) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const bool sign = begin != end && (*begin == '+' || *begin == '-');
    // Refuses "" and a lone sign. The digit test also stops "+-5", which would otherwise pass as
    // -5 once the plus is skipped.
    if (begin + sign == end || !std::isdigit(static_cast<unsigned char>(begin[sign]))) return false;
    // from_chars takes a minus sign but no plus sign.
    auto result = std::from_chars(*begin == '+' ? begin + 1 : begin, end, out);
    // A value beyond 32 bits, such as 2147483648, sets ec; trailing text, as in "12x", leaves ptr
    // short of the end.
    return result.ec == std::errc() && result.ptr == end;
}

// Signed texts are GUIDs, scene ids and addresses; anything far longer is
// refused before it costs a hash of megabytes.
constexpr size_t longestSignedText = 1024;

bool Signed(const std::string& text, const std::string& salt, int method, const std::string& token) {
    return text.size() <= longestSignedText && TokenHash::Verify(text, salt, method, token);
}

// Monotonic time for the rate limiters, so that setting the system clock neither refills nor
// starves a bucket.
int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ServiceEndpoints::Answer Ok(AnswerCache::Body body) {
    return {200, std::move(body)};
}

ServiceEndpoints::Answer Ok(std::string body) {
    return {200, std::make_shared<const std::string>(std::move(body))};
}

// A quarter of the hourly limit, but at least 10: 600 an hour gives 150, 60 gives 15, and 20 gives
// 10 rather than 5.
int Burst(int perHour) {
    return std::max(10, perHour / 4);
}

// Names the first absent field in the order of the list, or returns an empty text. Callers rely on
// it before they dereference what Find returns.
std::string MissingField(const FormFields& form, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!form.Find(name)) return std::string("Missing field: ") + name;
    return {};
}

// Judges by the leading bytes, not by a type the client declares. A bare signature with nothing
// after it is refused too, hence sizes above 3 and 8.
std::string ImageMime(const std::string& bytes) {
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return "image/jpeg";
    if (bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
    return {};
}

std::string Lower(std::string text) {
    // The cast matters: std::tolower is undefined for negative values, which bytes from 0x80 up
    // can be as plain char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Catalogue answers are built once per catalogue generation; unknown keys
// are never cached, so the cache holds at most the catalogue's own entries.
// Nothing when only memory may be used and the body is not there; a null
// body when the store knows no such record.
template <class Build>
std::optional<AnswerCache::Body> Cached(AnswerCache& cache, const std::string& key, bool memoryOnly, Build build) {
    // Taken before the build: if an import moves the generation meanwhile, the answer goes to Put
    // under the older number. Read afterwards, the number could mark old data as current.
    int64_t generation = cache.Generation();
    if (auto body = cache.Find(key)) return body;
    if (memoryOnly) return std::nullopt;
    std::optional<ordered_json> record = build();
    if (!record) return AnswerCache::Body();
    return cache.Put(key, ServiceAnswer::Success(std::move(*record)), generation);
}

// A refusal when the record is unknown, the body otherwise, nothing when the store must be asked.
std::optional<ServiceEndpoints::Answer> Found(std::optional<AnswerCache::Body> body,
                                              const std::function<ServiceEndpoints::Answer()>& unknown) {
    if (!body) return std::nullopt;
    // A callback rather than a ready answer, because making the refusal also writes a log line.
    if (!*body) return unknown();
    return ServiceEndpoints::Answer{200, std::move(*body)};
}

}  // namespace

// outbox, metrics and throttle may be null, and their uses test for it. Without an outbox a save
// measures the backlog through the store; without a throttle, lines go straight to the log.
ServiceEndpoints::ServiceEndpoints(const ServiceSettings& settings, ServiceStore& store, MailSender& mail,
                                   MailOutbox* outbox, AnswerCache& cache, ServiceMetrics* metrics,
                                   LogThrottle* throttle)
    : _settings(settings),
      _store(store),
      _mail(mail),
      _outbox(outbox),
      _cache(cache),
      _metrics(metrics),
      _throttle(throttle),
      _scenes(static_cast<size_t>(settings.sceneCacheBytes)),
      _savesPerClient(settings.saveLimitPerClient, Burst(settings.saveLimitPerClient)),
      _savesPerRecipient(settings.saveLimitPerRecipient, Burst(settings.saveLimitPerRecipient)) {
}

std::string ServiceEndpoints::RecipientKey(const std::string& address) {
    // The last @ divides the address, since a quoted local part may hold another one.
    const size_t at = address.rfind('@');
    if (at == std::string::npos) return Lower(address);
    std::string local;
    const std::string quoted = address.substr(0, at);
    const bool isQuoted = quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"';
    // For a quoted part the loop runs between the quotes. The size of at least 2 demanded by
    // isQuoted keeps the subtraction from wrapping.
    for (size_t i = isQuoted ? 1 : 0; i < quoted.size() - (isQuoted ? 1 : 0); ++i) {
        // Drops the backslash of a quoted pair and keeps the character after it, so "a\b" yields
        // ab. The bound keeps the closing quote from being taken as that character.
        if (isQuoted && quoted[i] == '\\' && i + 1 < quoted.size() - 1) ++i;
        local += quoted[i];
    }
    // Without a plus, find gives npos and substr keeps the whole text. The cut comes after
    // unquoting, so a plus inside quotes counts as well.
    local = local.substr(0, local.find('+'));
    std::string domain = address.substr(at + 1);
    // A domain with a final dot names the same host as one without.
    while (!domain.empty() && domain.back() == '.')
        domain.pop_back();
    return Lower(local + "@" + domain);
}

const char* ServiceEndpoints::Name(Endpoint endpoint) {
    // There is no default case, so a compiler can warn when a new Endpoint has no name here.
    switch (endpoint) {
        case Endpoint::Countries:
            return "getCountries";
        case Endpoint::Languages:
            return "getLanguages";
        case Endpoint::Dealer:
            return "getDealer";
        case Endpoint::Gallery:
            return "getSceneGallery";
        case Endpoint::Pricelist:
            return "getPricelist";
        case Endpoint::Scene:
            return "getScene";
        case Endpoint::Texts:
            return "texts";
        case Endpoint::SaveAndSend:
            return "SaveAndSandScene";
    }
    return "unknown";
}

// Matches whole paths and minds case. The texts path is compared on its own because it comes from
// the settings, while the table is fixed. An unknown path gives nothing.
std::optional<ServiceEndpoints::Endpoint> ServiceEndpoints::Find(const std::string& path) const {
    static const std::pair<const char*, Endpoint> paths[] = {
        {"/app/getCountries.aspx", Endpoint::Countries},
        {"/app/getLanguages.aspx", Endpoint::Languages},
        {"/app/getDealer.aspx", Endpoint::Dealer},
        {"/app/getSceneGallery.aspx", Endpoint::Gallery},
        {"/app/getPricelist.aspx", Endpoint::Pricelist},
        {"/app/getScene.aspx", Endpoint::Scene},
        {"/app/SaveAndSandScene.aspx", Endpoint::SaveAndSend},
    };
    for (auto& [p, endpoint] : paths)
        if (path == p) return endpoint;
    if (path == _settings.textPath) return Endpoint::Texts;
    return std::nullopt;
}

// Tests the token as soon as both it and the signed text are there. Undecided means that one of
// them is absent so far, which is no refusal; Handle reports a missing field by name.
ServiceEndpoints::Verdict ServiceEndpoints::EarlyCheck(Endpoint endpoint, const FormFields& form,
                                                       std::string& status) const {
    const std::string* token = form.Find("token");
    // getScene signs the scene id itself; the other endpoints sign tokenID.
    const std::string* source = form.Find(endpoint == Endpoint::Scene ? "sceneID" : "tokenID");
    if (!token || !source) return Verdict::Undecided;
    bool texts = endpoint == Endpoint::Texts;
    // A save signs the address, which must equal tokenID; that is checked with the whole form.
    if (Signed(*source, texts ? _settings.textSalt : _settings.salt, texts ? _settings.textHashMethod : md5Method,
               *token))
        return Verdict::Accepted;
    // status is written in this branch alone; the other verdicts leave it untouched.
    status = "Invalid token";
    Note(Log::Level::Info, std::string(Name(endpoint)) + " refused: " + status);
    return Verdict::Refused;
}

ServiceEndpoints::Answer ServiceEndpoints::Handle(Endpoint endpoint, const FormFields& form, const std::string& client,
                                                  bool signatureChecked) {
    SKARVO_REACHED("ServiceEndpoints");
    try {
        // With memoryOnly false the known endpoints return an answer, so the 404 at the end is
        // left for an Endpoint value that Dispatch has no case for.
        if (auto answer = Dispatch(endpoint, form, client, signatureChecked, false)) return std::move(*answer);
    } catch (const std::runtime_error& e) {
        // Storage failures: the envelope tells the app, the log tells the operator.
        Note(Log::Level::Error, std::string(Name(endpoint)) + " failed: " + e.what());
        // The cast carries the bare number over, so ServiceMetrics::Kind must number the endpoints
        // as Endpoint does. Insert a new endpoint in both at the same place.
        if (_metrics) _metrics->CountStorageFailure(static_cast<ServiceMetrics::Kind>(endpoint));
        // The HTTP code stays 200, as for the other refusals; the app reads the outcome from the
        // envelope.
        return Ok(ServiceAnswer::Failure("Storage failure"));
    }
    return {404, std::make_shared<const std::string>(ServiceAnswer::Failure("Not found"))};
}

std::optional<ServiceEndpoints::Answer> ServiceEndpoints::FromMemory(Endpoint endpoint, const FormFields& form,
                                                                     bool signatureChecked) {
    // A save always writes.
    if (endpoint == Endpoint::SaveAndSend) return std::nullopt;
    // The client is left empty because just a save uses it. A missing field or a bad token is
    // answered in full here, without the store. Nothing means that the caller must go on to
    // Handle.
    return Dispatch(endpoint, form, {}, signatureChecked, true);
}

std::optional<ServiceEndpoints::Answer> ServiceEndpoints::Dispatch(Endpoint endpoint, const FormFields& form,
                                                                   const std::string& client, bool signatureChecked,
                                                                   bool memoryOnly) {
    switch (endpoint) {
        case Endpoint::Countries:
            return Countries(form, signatureChecked, memoryOnly);
        case Endpoint::Languages:
            return Languages(form, signatureChecked, memoryOnly);
        case Endpoint::Dealer:
            return Dealer(form, signatureChecked, memoryOnly);
        case Endpoint::Gallery:
            return Gallery(form, signatureChecked, memoryOnly);
        case Endpoint::Pricelist:
            return Pricelist(form, signatureChecked, memoryOnly);
        case Endpoint::Scene:
            return Scene(form, signatureChecked, memoryOnly);
        case Endpoint::Texts:
            return Texts(form, signatureChecked, memoryOnly);
        case Endpoint::SaveAndSend:
            if (memoryOnly) return std::nullopt;
            return SaveAndSend(form, client);
    }
    return std::nullopt;
}

// Requests can provoke these lines at will, so they pass through the throttle when there is one.
void ServiceEndpoints::Note(Log::Level level, const std::string& line) const {
    if (_throttle)
        _throttle->Write(level, line);
    else
        Log::Write(level, line);
}

ServiceEndpoints::Answer ServiceEndpoints::Refuse(const char* endpoint, const std::string& status) const {
    Note(Log::Level::Info, std::string(endpoint) + " refused: " + status);
    return Ok(ServiceAnswer::Failure(status));
}

// Counts the refused save before the common refusal; refusals in SaveAndSend go through here so
// that the metric stays complete.
ServiceEndpoints::Answer ServiceEndpoints::RefuseSave(const std::string& status) const {
    if (_metrics) _metrics->CountSaveRefused();
    return Refuse("SaveAndSandScene", status);
}

// Returns the text of the problem, empty when there is none. signatureChecked skips the hash but
// not the search for the fields. The endpoints that use this share one salt and the MD5 method.
std::string ServiceEndpoints::CheckToken(const FormFields& form, bool signatureChecked) const {
    std::string missing = MissingField(form, {"tokenID", "token"});
    if (!missing.empty()) return missing;
    if (!signatureChecked && !Signed(*form.Find("tokenID"), _settings.salt, md5Method, *form.Find("token")))
        return "Invalid token";
    return {};
}

std::optional<ServiceEndpoints::Answer> ServiceEndpoints::Countries(const FormFields& form, bool signatureChecked,
                                                                    bool memoryOnly) {
    std::string problem = CheckToken(form, signatureChecked);
    if (!problem.empty()) return Refuse("getCountries", problem);
    // The list has no unknown case, so the builder wraps it in an optional that is set. That
    // leaves two outcomes, a body or a need for the store, and Found is not required.
    auto body =
        Cached(_cache, "countries", memoryOnly, [&] { return std::optional<ordered_json>(_store.Countries()); });
    if (!body) return std::nullopt;
    return Ok(*body);
}

std::optional<ServiceEndpoints::Answer> ServiceEndpoints::Languages(const FormFields& form, bool signatureChecked,
                                                                    bool memoryOnly) {
    std::string problem = CheckToken(form, signatureChecked);
    if (!problem.empty()) return Refuse("getLanguages", problem);
    auto body =
        Cached(_cache, "languages", memoryOnly, [&] { return std::optional<ordered_json>(_store.Languages()); });
    if (!body) return std::nullopt;
    return Ok(*body);
}

std::optional<ServiceEndpoints::Answer> ServiceEndpoints::Dealer(const FormFields& form, bool signatureChecked,
                                                                 bool memoryOnly) {
    std::string problem = CheckToken(form, signatureChecked);
    if (problem.empty()) problem = MissingField(form, {"dealerEmail"});
    if (!problem.empty()) return Refuse("getDealer", problem);
    // Lowered before it becomes both cache key and query, so spellings that differ in case share
    // one entry.
    const std::string email = Lower(*form.Find("dealerEmail"));
    auto body = Cached(_cache, "dealer:" + email, memoryOnly, [&] { return _store.Dealer(email); });
    return Found(std::move(body), [&] { return Refuse("getDealer", "Unknown dealer"); });
}

std::optional<ServiceEndpoints::Answer> ServiceEndpoints::Gallery(const FormFields& form, bool signatureChecked,
                                                                  bool memoryOnly) {
    std::string problem = CheckToken(form, signatureChecked);
    if (problem.empty()) problem = MissingField(form, {"dealer"});
    if (!problem.empty()) return Refuse("getSceneGallery", problem);
    // The same text may also key a getDealer answer in this cache; the prefixes "gallery:" and
    // "dealer:" keep the two apart.
    const std::string dealer = Lower(*form.Find("dealer"));
    auto body = Cached(_cache, "gallery:" + dealer, memoryOnly, [&] { return _store.Gallery(dealer); });
    return Found(std::move(body), [&] { return Refuse("getSceneGallery", "Unknown dealer"); });
}

std::optional<ServiceEndpoints::Answer> ServiceEndpoints::Pricelist(const FormFields& form, bool signatureChecked,
                                                                    bool memoryOnly) {
    std::string problem = CheckToken(form, signatureChecked);
    if (problem.empty()) problem = MissingField(form, {"countryID"});
    if (!problem.empty()) return Refuse("getPricelist", problem);
    int country = 0;
    if (!ParseId(*form.Find("countryID"), country)) return Refuse("getPricelist", "Invalid country id");
    // The key is made from the parsed number, so "47", "+47" and "047" meet in one entry,
    // pricelist:47.
    auto body =
        Cached(_cache, "pricelist:" + std::to_string(country), memoryOnly, [&] { return _store.Pricelist(country); });
    return Found(std::move(body), [&] { return Refuse("getPricelist", "Unknown country"); });
}

std::optional<ServiceEndpoints::Answer> ServiceEndpoints::Scene(const FormFields& form, bool signatureChecked,
                                                                bool memoryOnly) {
    std::string problem = MissingField(form, {"token", "sceneID"});
    if (!problem.empty()) return Refuse("getScene", problem);
    const std::string& id = *form.Find("sceneID");
    // The scene id itself is the signed text; no tokenID is sent.
    if (!signatureChecked && !Signed(id, _settings.salt, md5Method, *form.Find("token")))
        return Refuse("getScene", "Invalid token");
    // Read before the scene: an import in between only drops what follows.
    const int64_t generation = _cache.Generation();
    // The lookup passes the generation just read, so an answer kept under an older one does not
    // come back after an import.
    if (auto body = _scenes.Find(id, generation)) {
        if (_metrics) _metrics->CountSceneCache(true);
        return Ok(std::move(body));
    }
    if (memoryOnly) return std::nullopt;
    // Counted after the memoryOnly return: a request tried by FromMemory and then by Handle adds
    // one miss, not two.
    if (_metrics) _metrics->CountSceneCache(false);
    // Unknown ids are not remembered: a save through another instance is
    // found at once.
    auto data = _store.SceneData(id);
    if (!data) return Refuse("getScene", "Scene not found");
    // The cache and the reply share this one string. If Put declines it for its size or an
    // outdated generation, the reply is still complete.
    auto body = std::make_shared<const std::string>(ServiceAnswer::Success({{"sceneData", std::move(*data)}}));
    _scenes.Put(id, body, generation);
    return Ok(std::move(body));
}

std::optional<ServiceEndpoints::Answer> ServiceEndpoints::Texts(const FormFields& form, bool signatureChecked,
                                                                bool memoryOnly) {
    std::string problem = MissingField(form, {"tokenID", "languageID", "token"});
    if (!problem.empty()) return Refuse("texts", problem);
    // CheckToken does not fit here, because texts are signed with a salt and a hash method of
    // their own.
    if (!signatureChecked &&
        !Signed(*form.Find("tokenID"), _settings.textSalt, _settings.textHashMethod, *form.Find("token")))
        return Refuse("texts", "Invalid token");
    int language = 0;
    if (!ParseId(*form.Find("languageID"), language)) return Refuse("texts", "Invalid language id");
    auto body = Cached(_cache, "texts:" + std::to_string(language), memoryOnly, [&] { return _store.Texts(language); });
    return Found(std::move(body), [&] { return Refuse("texts", "Unknown language"); });
}

ServiceEndpoints::Answer ServiceEndpoints::SaveAndSend(const FormFields& form, const std::string& client) {
    // The checks run from cheap to costly, and the rate limit is taken after them, so a malformed
    // save uses up nothing. Nothing is written until the last of them has passed.
    std::string problem = MissingField(form, {"tokenID", "token", "sceneData", "tekst", "image", "email"});
    if (!problem.empty()) return RefuseSave(problem);
    const std::string& email = *form.Find("email");
    // The recipient address is the signed text: a token made for any other
    // address (or a tokenID that differs from it) is refused.
    if (*form.Find("tokenID") != email || !Signed(email, _settings.salt, md5Method, *form.Find("token")))
        return RefuseSave("Invalid token");
    if (!EmailAddress::IsValid(email)) return RefuseSave("Invalid e-mail address");

    const std::string& sceneData = *form.Find("sceneData");
    // The text is stored as it came and later handed out by getScene, so this is where its form is
    // settled.
    if (!SceneDataCheck::IsAcceptable(sceneData)) return RefuseSave("Invalid scene data");

    auto image = Base64Encoding::Decode(*form.Find("image"), true);
    // A failed decode and an unknown picture type both end in an empty mime. Past the next test,
    // image is therefore known to hold a value, which the later dereference relies on.
    std::string mime = image ? ImageMime(*image) : std::string();
    if (mime.empty()) return RefuseSave("Invalid image");

    const int64_t now = SteadyMs();
    // The order counts: a client over its limit takes nothing from the recipient's bucket, whereas
    // a refusal for the recipient has already cost the client one use.
    if (!_savesPerClient.Take(client, now) || !_savesPerRecipient.Take(RecipientKey(email), now))
        return RefuseSave("Too many requests, try again later");
    // A backlog means the mail transport is down; new saves wait until it is back.
    // Refused only when the outbox could not work off one more mail in time.
    const bool full = _outbox ? _outbox->Full() : _store.PendingMailCount() >= std::max(1, _settings.maxPendingMails);
    // full comes from the outbox when there is one, otherwise from the store's count against a
    // limit of at least 1, so a setting of 0 still lets a save through while nothing is pending.
    if (full) {
        const int64_t limit = _outbox ? _outbox->PendingLimit() : _settings.maxPendingMails;
        Note(Log::Level::Warning,
             "the outbox holds " + std::to_string(limit) + " unsent mails; saves are refused until they are delivered");
        return RefuseSave("Mail could not be sent");
    }

    MailMessage::Parts parts;
    parts.from = _settings.mailFrom;
    parts.to = email;
    parts.subject = _settings.mailSubject;
    parts.html = UrlEscape::Unescape(*form.Find("tekst"));
    // Moved to spare a copy of the picture. The mime was read from these bytes beforehand, and
    // image is not used again.
    parts.image = std::move(*image);
    parts.imageMime = mime;

    std::string id = SceneId::Generate();
    // One retry will do: with 128 random bits a second clash in a row is out of practical reach.
    if (_store.SceneExists(id)) id = SceneId::Generate();
    parts.sceneId = id;

    // The scene and its mail are committed together; the outbox delivers
    // the mail, so an answered save is never without its mail.
    _store.StoreScene(id, sceneData, email, _mail.Transport(), MailMessage::Build(parts));
    // Reached once the store call has returned. If it throws, Handle reports the storage failure,
    // and the save is neither counted nor announced to the outbox.
    if (_metrics) _metrics->CountSave();
    // Woken after the commit, so the mail is already there to be found; an earlier wake could find
    // nothing to send.
    if (_outbox) _outbox->Wake();
    Log::Info("stored scene " + id + "; its mail is queued for " + _mail.Transport());
    // The app gets the new id, which getScene later takes as sceneID, signed by a token.
    return Ok(ServiceAnswer::Success({{"sceneID", id}}));
}
