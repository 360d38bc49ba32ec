#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Ref.h"
#include "platform/system/Routine.h"
#include "ui/WindowBase.h"

class GameObject;
class HttpForm;
class HttpRequest;
class Pricelist;
class SkarvoProduct;
class UIInput;
class UILabel;

// Mails the configuration: takes an address, and sends the room's picture,
// its snapshot and the priced table to the service in one request, which
// stores the scene and sends the mail.
class EmailInterface : public WindowBase {
    SKARVO_TYPE(EmailInterface, WindowBase)

public:
    enum class MailType : int32_t { Screenshot = 0, Pricelist = 1 };
    // Why a mail was not sent, as the customer is told.
    enum class Failure { NoConnection, ServiceDown, InvalidAddress, TooManyRequests, Refused };

    MailType mailType = MailType::Screenshot;
    Ref<Pricelist> pricelist;
    Ref<GameObject> emailWarning;
    Ref<UILabel> sendBtn;
    Ref<UIInput> input;
    Ref<SkarvoProduct> driver;
    Ref<SkarvoProduct> fader;
    // Why the last send failed and what to do; its object shows only then.
    Ref<UILabel> failureText;

    static constexpr int kShotWidth = 1280;
    static constexpr int kShotHeight = 720;
    static constexpr int kShotQuality = 95;
    static constexpr float kReleaseDelay = 1.5f;

    void Open() override;
    void Close() override;
    void Send();
    bool busy() const { return _busy; }

    // The address rule of the service's mails: lower case, and no control
    // characters anywhere (they would end a mail header line).
    static bool ValidateEmail(const std::string& address);
    // The address as typed, without the spaces around it and in lower case
    // (phone keyboards capitalise the first letter).
    static std::string NormalizeAddress(const std::string& typed);
    // An answered save-and-send that failed: the transport's status and
    // error, and the service's refusal when it answered one.
    static Failure FailureOf(const HttpRequest& request);
    // The display text that says it.
    static std::string FailureMessage(Failure failure);
    // The save-and-send endpoint.
    static std::string url();

    void Reflect(Reflector& r) override;

private:
    void SendMail(const std::string& address);
    static Routine SaveAndSend(HttpForm form, std::string address, Ref<EmailInterface> window);
    void Succeeded();
    void Failed(Failure failure, const std::string& message);
    void ShowFailure(const std::string& text);
    Routine ReleaseLater();
    void CloseAndFree();

    bool _busy = false;
};
