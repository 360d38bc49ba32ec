#pragma once
#include <string>

// The current UTC time in the few fixed text forms that logs, records, file
// names and mail headers use; independent of the process locale.
class TimeText {
public:
    static std::string IsoUtcNow();      // 2024-05-03T09:15:02Z
    static std::string CompactUtcNow();  // 20240503T091502Z
    static std::string MailDateNow();    // Fri, 03 May 2024 09:15:02 +0000
    static std::string HttpDateNow();    // Fri, 03 May 2024 09:15:02 GMT
};
