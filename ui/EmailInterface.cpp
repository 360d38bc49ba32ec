/*
 * Mails the current room to a typed address. Send tidies and checks the address, SendMail gathers
 * the screenshot, the scene and the priced bill into a form, and SaveAndSend posts it and waits
 * for the answer. The outcome goes to Succeeded, which closes the window after a delay, or to
 * Failed, which keeps it open for another try. The flag _busy ties these together: from SendMail
 * until a failure or the delayed close it blocks both a second send and closing the window.
 */
#include "ui/EmailInterface.h"

#include <regex>

#include <nlohmann/json.hpp>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoProduct.h"
#include "data/scene/SerializedScene.h"
#include "data/scene/StoredScene.h"
#include "data/server/Extensions.h"
#include "data/server/Pricelist.h"
#include "data/server/ServerConfig.h"
#include "data/server/WWWFormPlus.h"
#include "data/text/DVar.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Base64Encoding.h"
#include "platform/system/Log.h"
#include "platform/system/RoutineHost.h"
#include "platform/system/UrlEscape.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "ui/EmailBuilder.h"
#include "ui/ScreenShotter.h"

SKARVO_DEFINE_TYPE(EmailInterface)

namespace ServerUtilities = Ombrix::ServerUtilities;

namespace {
// Lists the letters a to z in lower case only, and the expression is compiled without ignoring
// case, so an address has to be lowered before it is matched.
const wchar_t* const kAddressPattern =
    LR"(^((([a-z]|\d|[!#\$%&'\*\+\-\/=\?\^_`{\|}~]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])+(\.([a-z]|\d|[!#\$%&'\*\+\-\/=\?\^_`{\|}~]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])+)*)|((\x22)((((\x20|\x09)*(\x0d\x0a))?(\x20|\x09)+)?(([\x01-\x08\x0b\x0c\x0e-\x1f\x7f]|\x21|[\x23-\x5b]|[\x5d-\x7e]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])|(\\([\x01-\x09\x0b\x0c\x0d-\x7f]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF]))))*(((\x20|\x09)*(\x0d\x0a))?(\x20|\x09)+)?(\x22)))@((([a-z]|\d|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])|(([a-z]|\d|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])([a-z]|\d|-|\.|_|~|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])*([a-z]|\d|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])))\.)+(([a-z]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])|(([a-z]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])([a-z]|\d|-|\.|_|~|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])*([a-z]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])))\.?$)";

// UTF-8 to code points; false on a malformed sequence.
bool Decode(const std::string& text, std::wstring& out) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the number of bytes that follow. A continuation byte in
        // lead position, or any other pattern, gives -1 and is refused.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last following byte, at i + extra, must lie inside the text, so a character cut off
        // at the end is refused. With no following bytes the limit is one higher and the test
        // cannot fail.
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;
        // The shifted mask keeps the lead byte's payload. For C3 A9, extra is 1 and the mask 1F
        // leaves 3; the next byte adds 29 hex, so the result is 3 * 64 + 41 = 233.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(text[i + k]);
            // Each following byte must start with the bits 10, otherwise the sequence is broken.
            if ((n >> 6) != 2) return false;
            cp = (cp << 6) | (n & 0x3F);
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::string Text(const char* key) {
    return DVar::GetString(key, "");
}

// The service's refusals that the customer can act on.
const char* const kRefusedAddress = "Invalid e-mail address";
const char* const kRefusedTooMany = "Too many requests, try again later";

// Compares with four fixed characters instead of calling std::isspace, which depends on the locale
// and is undefined for the negative char values that UTF-8 bytes can have.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The form's own url-encoding comes on top; this is the body's own layer, a space written as "+".
std::string EscapeBody(const std::string& html) {
    std::string escaped = UrlEscape::Escape(html), out;
    out.reserve(escaped.size());
    for (size_t i = 0; i < escaped.size(); ++i) {
        // Turns "a%20b" into "a+b". Near the end of the string compare looks at the characters
        // that are left and does not read past them; the extra step of 2 plus the loop's own skips
        // the whole code.
        if (escaped.compare(i, 3, "%20") == 0) {
            out += '+';
            i += 2;
        } else {
            out += escaped[i];
        }
    }
    return out;
}
}  // namespace

std::string EmailInterface::url() {
    return ServerUtilities::ServerConfig::Endpoint("/app/SaveAndSandScene.aspx");
}

// Expects the result of NormalizeAddress, since the pattern knows lower-case letters only. The
// control characters need a test of their own because the quoted form in the pattern would accept
// some of them.
bool EmailInterface::ValidateEmail(const std::string& address) {
    // Control characters (a line break above all) would reach the mail's headers.
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    std::wstring wide;
    // An empty or undecodable address is refused before the pattern is tried. Decoding comes first
    // because the pattern's ranges are code points and not UTF-8 bytes.
    if (address.empty() || !Decode(address, wide)) return false;
    // Static, so the long expression is compiled on the first call that gets this far and reused
    // afterwards.
    static const std::wregex pattern(kAddressPattern, std::regex::ECMAScript);
    return std::regex_match(wide, pattern);
}

std::string EmailInterface::NormalizeAddress(const std::string& typed) {
    // The range from begin up to, but not including, end shrinks from both sides. Input of blanks
    // only leaves it empty, and ValidateEmail then refuses the empty address.
    size_t begin = 0, end = typed.size();
    while (begin < end && IsSpace(typed[begin]))
        ++begin;
    while (end > begin && IsSpace(typed[end - 1]))
        --end;
    std::string address = typed.substr(begin, end - begin);
    // Only A to Z are lowered, so the bytes of non-ASCII characters stay intact for Decode.
    for (char& c : address)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return address;
}

// Meant for a request already known to have failed: it does not look at the value of "success",
// only at whether the field is there. The tests go from the outside in: no response at all, then a
// transport or status error, then the content of the answer.
EmailInterface::Failure EmailInterface::FailureOf(const HttpRequest& request) {
    if (request.responseCode() == 0) return Failure::NoConnection;
    if (!request.error().empty()) return Failure::ServiceDown;
    // With exceptions switched off, a parse error gives a discarded value, which is not an object
    // and so counts as ServiceDown.
    const nlohmann::json answer = nlohmann::json::parse(request.text(), nullptr, false);
    // Something other than the service answered (a proxy's error page).
    if (!answer.is_object() || !answer.contains("success")) return Failure::ServiceDown;
    // A missing status becomes JSON null, which equals neither known text and ends as Refused. The
    // known texts must match exactly, so a reworded answer from the service would end there too.
    const nlohmann::json status = answer.value("status", nlohmann::json());
    if (status == kRefusedAddress) return Failure::InvalidAddress;
    if (status == kRefusedTooMany) return Failure::TooManyRequests;
    return Failure::Refused;
}

std::string EmailInterface::FailureMessage(Failure failure) {
    switch (failure) {
        case Failure::NoConnection:
            return DVar::GetString("EMAIL_FAILED_CONNECTION",
                                   "The mail was not sent: the service could not be reached. Check the internet "
                                   "connection and try again.");
        case Failure::ServiceDown:
            return DVar::GetString("EMAIL_FAILED_SERVICE",
                                   "The mail was not sent: the service is not working right now. Try again in a few "
                                   "minutes.");
        case Failure::InvalidAddress:
            return DVar::GetString("EMAIL_FAILED_ADDRESS",
                                   "The mail was not sent: the service did not accept this address. Check it and try "
                                   "again.");
        case Failure::TooManyRequests:
            return DVar::GetString("EMAIL_FAILED_BUSY",
                                   "The mail was not sent: too many mails were sent in a short time. Wait a few "
                                   "minutes and try again.");
        // Refused leaves the switch for the shared return below, which also gives a value outside
        // the enumeration a message.
        case Failure::Refused:
            break;
    }
    return DVar::GetString("EMAIL_FAILED_REFUSED",
                           "The mail was not sent: the service could not take the room right now. Try again later; if "
                           "it keeps failing, contact the dealer.");
}

// An empty text hides the label, so the same method both shows and clears a failure.
void EmailInterface::ShowFailure(const std::string& text) {
    UILabel* l = failureText.get();
    if (!l) return;
    l->SetText(text);
    l->gameObject()->SetActive(!text.empty());
}

// Resets what an earlier use may have left behind: the warning, the failure text, the busy flag
// and the button's caption, which may still say that the mail was sent or offer a retry.
void EmailInterface::Open() {
    WindowBase::Open();
    mailType = MailType::Screenshot;
    if (GameObject* w = emailWarning.get()) w->SetActive(false);
    ShowFailure("");
    _busy = false;
    if (UILabel* l = sendBtn.get()) l->SetText(Text("EMAIL_SENDBTN"));
}

// While a mail is on its way the window refuses to close. Code that ends a send must therefore
// clear _busy before calling this.
void EmailInterface::Close() {
    if (_busy) return;
    WindowBase::Close();
}

void EmailInterface::Send() {
    if (_busy) return;
    // A missing input field counts as an empty address, which leads to the address warning and not
    // to a send.
    const std::string address = NormalizeAddress(input ? input->value() : std::string());
    // The customer sees the address the mail goes to.
    if (UIInput* field = input.get(); field && field->value() != address) field->SetValue(address);
    // Cleared before the check, so an old service failure does not stay beside the address
    // warning.
    ShowFailure("");
    if (!ValidateEmail(address)) {
        if (GameObject* w = emailWarning.get()) w->SetActive(true);
        return;
    }
    if (GameObject* w = emailWarning.get()) w->SetActive(false);
    SendMail(address);
}

void EmailInterface::SendMail(const std::string& address) {
    if (UILabel* l = sendBtn.get()) l->SetText(Text("EMAIL_SENDING"));
    _busy = true;
    const std::vector<uint8_t> jpg = ScreenShotter::SnapJpg(kShotWidth, kShotHeight, kShotQuality);
    // The picture's bytes travel in a std::string, which can hold zero bytes because both ends of
    // the range are given.
    const std::string image = Base64Encoding::Encode(std::string(jpg.begin(), jpg.end()));
    const std::string scene = SerializedScene::PackFromScene().ToJson();
    // A driver or fader set on this window wins; otherwise the product is looked up by its
    // catalogue name.
    SkarvoProduct* d = driver ? driver.get() : CatalogueServices::FindProduct("LED_DRIVER");
    SkarvoProduct* f = fader ? fader.get() : CatalogueServices::FindProduct("LED_FADER");
    // The scene is stored by this same request, so its id is not known yet and the body carries
    // the mark instead.
    const std::string body = EmailBuilder::GenerateBody(pricelist.get(), d, f);

    ServerUtilities::WWWFormPlus form;
    // tokenID, the input of the hash and email all use the normalized address, not the text as it
    // was typed.
    form.AddField("tokenID", address);
    form.AddField("token", ServerUtilities::Extensions::MD5Hash(address + ServerUtilities::ServerConfig::SharedSalt()));
    form.AddField("sceneData", scene);
    form.AddField("tekst", EscapeBody(body));
    form.AddField("image", image);
    form.AddField("email", address);
    ServerUtilities::Extensions::RunRoutine(SaveAndSend(form.ToHttpForm(), address, Ref<EmailInterface>(this)));
}

// The request routine of the data sets, keeping the answer at hand to tell
// the customer why a send failed.
Routine EmailInterface::SaveAndSend(HttpForm form, std::string address, Ref<EmailInterface> window) {
    // The form and the address are taken by value because a coroutine outlives the call that
    // starts it, and references to SendMail's locals would dangle after the first wait.
    std::shared_ptr<HttpRequest> request = HttpClient::Current().Post(url(), std::move(form));
    co_await Wait::ForRequest(request);
    // Looked up after the wait, because the window may have been destroyed while the request was
    // running. In that case neither outcome is reported.
    EmailInterface* w = window.get();
    if (!w) co_return;
    // Both callbacks capture this routine's locals by reference, so they may run only while the
    // routine is still alive.
    ServerUtilities::Extensions::ValidateRequest(
        *request, [&](const std::string& message) { w->Failed(FailureOf(*request), message); },
        [&](const std::string& text) {
            // The stored scene's id numbers the room's quotes from now on.
            const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
            // The object test has to come first, since value() throws on other JSON types. An
            // answer without a text id skips the bookkeeping but still counts as a sent mail.
            if (answer.is_object() && answer.value("sceneID", nlohmann::json()).is_string())
                StoredScene::Mailed(answer["sceneID"].get<std::string>(), address);
            w->Succeeded();
        });
}

// The window stays open with the address, says why and offers to try again.
void EmailInterface::Failed(Failure failure, const std::string& message) {
    Log::Warning("The mail was not sent: " + message, this);
    // Released at once, so the customer can press the button again or close the window.
    _busy = false;
    if (UILabel* l = sendBtn.get()) l->SetText(DVar::GetString("EMAIL_RETRY", "Try again"));
    ShowFailure(FailureMessage(failure));
}

// _busy stays set here on purpose: until the delay is over, another click on the button does
// nothing and the window stays open with the closing caption.
void EmailInterface::Succeeded() {
    if (UILabel* l = sendBtn.get()) l->SetText(Text("EMAIL_DONE"));
    // The host is added the first time it is needed and found again on later sends, so repeated
    // mails do not pile up components.
    RoutineHost* host = gameObject()->GetComponent<RoutineHost>();
    if (!host) host = gameObject()->AddComponent<RoutineHost>();
    host->StartRoutine(ReleaseLater());
}

Routine EmailInterface::ReleaseLater() {
    co_await Wait::Seconds(kReleaseDelay);
    CloseAndFree();
}

// The flag must be cleared first, because Close returns without doing anything while it is set.
void EmailInterface::CloseAndFree() {
    _busy = false;
    Close();
}

void EmailInterface::Reflect(Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("mailType", mailType);
    r.Field("pricelist", pricelist);
    r.Field("emailWarning", emailWarning);
    r.Field("sendBtn", sendBtn);
    r.Field("input", input);
    r.Field("driver", driver);
    r.Field("fader", fader);
    r.Field("failureText", failureText);
    r.Method("Send", &EmailInterface::Send);
}
