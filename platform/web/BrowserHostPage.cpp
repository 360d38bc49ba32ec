/*
 * Passes calls both ways between the app and the page around it. Outgoing calls run in the page's
 * JavaScript at once, while incoming messages are copied into a queue and wait there until
 * DeliverPending hands them to HostPage. Outside the web build the outgoing calls do nothing, but
 * the queue works the same.
 */
#include "platform/web/BrowserHostPage.h"

#include "platform/scene/HostPage.h"
#include "platform/system/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// clang-format off
EM_JS(int, skarvo_page_call, (const char* name, const char* argument), {
    var fn = window[UTF8ToString(name)];
    if (typeof fn !== "function") return 0;
    var text = UTF8ToString(argument);
    if (text === "") fn(); else fn(text);
    return 1;
});

// Calling eval indirectly runs the script in the page's global scope, not inside this function.
EM_JS(void, skarvo_page_script, (const char* script), {
    (0, eval)(UTF8ToString(script));
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void skarvo_host_message(const char* target, const char* operation,
                                                         const char* argument) {
    BrowserHostPage::Queue({target ? target : "", operation ? operation : "", argument ? argument : ""});
}

void BrowserHostPage::CallFunction(const std::string& name, const std::string& argument) {
    if (!skarvo_page_call(name.c_str(), argument.c_str())) Log::Warning("The page has no function " + name);
}

void BrowserHostPage::RunScript(const std::string& script) {
    skarvo_page_script(script.c_str());
}
#else
void BrowserHostPage::CallFunction(const std::string&, const std::string&) {
}
void BrowserHostPage::RunScript(const std::string&) {
}
#endif

std::vector<BrowserHostPage::Message>& BrowserHostPage::Pending() {
    static std::vector<Message> pending;
    return pending;
}

void BrowserHostPage::Queue(Message message) {
    Pending().push_back(std::move(message));
}

void BrowserHostPage::DeliverPending() {
    // Operations may queue more; those wait for the next frame.
    std::vector<Message> now;
    // Emptying the shared queue first keeps the loop valid when an operation calls Queue and grows
    // the vector.
    now.swap(Pending());
    for (const Message& m : now)
        HostPage::Deliver(m.target, m.operation, m.argument);
}
