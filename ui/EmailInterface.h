#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Ref.h"
#include "platform/system/Routine.h"
#include "ui/WindowBase.h"

class GameObject;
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

    MailType mailType = MailType::Screenshot;
    Ref<Pricelist> pricelist;
    Ref<GameObject> emailWarning;
    Ref<UILabel> sendBtn;
    Ref<UIInput> input;
    Ref<SkarvoProduct> driver;
    Ref<SkarvoProduct> fader;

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
    // The save-and-send endpoint.
    static std::string url();

    void Reflect(Reflector& r) override;

private:
    void SendMail(const std::string& address);
    void Finished(bool ok, const std::string& message);
    Routine ReleaseLater();
    void CloseAndFree();

    bool _busy = false;
};
