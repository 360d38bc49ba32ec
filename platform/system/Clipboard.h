#pragma once
#include <functional>
#include <string>

// The system clipboard. The window shell installs the writer and the reader;
// without them the text is only kept here (tests read it back).
class Clipboard {
public:
    using Writer = std::function<void(const std::string& text)>;
    using Reader = std::function<std::string()>;

    static void SetText(const std::string& text);
    // The last text put on the clipboard through SetText.
    static const std::string& text();
    static void SetWriter(Writer writer);
    // What a paste inserts: the system's clipboard through the reader, else the last SetText.
    static std::string Read();
    static void SetReader(Reader reader);
};
