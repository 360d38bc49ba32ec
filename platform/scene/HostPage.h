#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/IHostPageBridge.h"

// The page that embeds the web build. Calls go out through the bridge the web
// shell installs; on the desktop there is none and calls do nothing. Messages
// from the page name a target object and an operation and carry one text
// argument; the shell hands them to Deliver. On the desktop none arrive.
class HostPage {
public:
    using Operation = std::function<void(const std::string& argument)>;

    static void SetBridge(std::unique_ptr<IHostPageBridge> bridge);
    static bool HasPage();
    static void CallFunction(const std::string& name, const std::string& argument);
    static void RunScript(const std::string& script);
    // `text` as a quoted script string, for building a script from outside
    // values (an address, a basket) without them changing what it does.
    static std::string ScriptLiteral(const std::string& text);

    // Returns an id for UnregisterOperation. A later registration of the same
    // target and operation takes precedence.
    static int RegisterOperation(const std::string& target, const std::string& operation, Operation fn);
    static void UnregisterOperation(int id);
    // False when nothing is registered under that target and operation.
    static bool Deliver(const std::string& target, const std::string& operation, const std::string& argument);
};
