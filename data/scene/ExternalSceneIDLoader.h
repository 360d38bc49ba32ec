#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "catalogue/DVarString.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UILabel;

// Start-up attributes from the page that embeds the web build: a scene id
// and a dealer id ("id=...&dealer=..."), received as host-page messages
// "GetAttributes" and "GetAttributesTimeout" addressed to this object. It
// waits at most once: once the page has answered (attributes, none, or a
// time-out) later waits end at once. Without a host page the messages never arrive.
class ExternalSceneIDLoader : public Component {
    SKARVO_TYPE(ExternalSceneIDLoader, Component)

public:
    // Empty when none was received.
    static inline std::string sceneID;
    static inline std::string dealerID;  // the dealer's e-mail address

    Ref<UILabel> downloadLabel;
    DVarString downloadText;

    void LoadFromWeb(std::function<void()> onFinished);
    void GetAttributes(const std::string& param);
    void GetAttributesTimeout(int8_t id);
    // Drops the dealer id after an error whose text mentions a dealer.
    static void ClearDealerIfStringContains(const std::string& errorMessage);

    bool receivedAttributes() const { return receivedAttribs; }
    // The page has sent its attributes (possibly none) or given up.
    bool answered() const { return _answered; }
    bool isBusy() const { return busy; }

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    void Finish();

    std::string testAttributes;  // kept with the component; not read
    bool receivedAttribs = false;
    std::function<void()> onFinished;
    bool busy = false;
    bool _answered = false;
    int _attributesOp = 0;
    int _timeoutOp = 0;
};
