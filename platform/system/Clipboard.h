#pragma once
#include <functional>
#include <string>

// The system clipboard. The window shell installs the writer; without one the
// text is only kept here (tests read it back).
class Clipboard {
public:
    using Writer = std::function<void(const std::string& text)>;

    static void SetText(const std::string& text);
    // The last text put on the clipboard through SetText.
    static const std::string& text();
    static void SetWriter(Writer writer);
};
