#pragma once
#include <string>
#include <vector>

#include "platform/scene/IHostPageBridge.h"

// The embedding page of the web build. Calls go to the page's global
// functions (called with no argument when the text is empty) and scripts run
// in the page. The page's messages arrive through the exported function
// skarvo_host_message(target, operation, argument) at any time between
// frames; the shell delivers them inside the frame with DeliverPending.
class BrowserHostPage final : public IHostPageBridge {
public:
    void CallFunction(const std::string& name, const std::string& argument) override;
    void RunScript(const std::string& script) override;

    struct Message {
        std::string target, operation, argument;
    };
    static void Queue(Message message);
    // Hands the queued messages to HostPage::Deliver, oldest first.
    static void DeliverPending();
    static size_t pending() { return Pending().size(); }

private:
    static std::vector<Message>& Pending();
};
