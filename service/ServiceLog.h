#pragma once

#include <string>

// Developer log of the service on standard error, one line per message.
// Never handed secrets: callers pass statuses and names, not form values.
class ServiceLog {
public:
    static void Info(const std::string& text);
    static void Warning(const std::string& text);
    static void Error(const std::string& text);
    // Info lines off (fuzzing, load tools); warnings and errors stay.
    static void SetQuiet(bool on);
};
