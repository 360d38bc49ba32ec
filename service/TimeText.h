#pragma once

#include <string>

// Timestamps in the few text forms the service writes.
class TimeText {
public:
    static std::string IsoUtcNow();      // 2024-05-03T09:15:02Z (database)
    static std::string CompactUtcNow();  // 20240503T091502Z (file names)
    static std::string MailDateNow();    // Fri, 03 May 2024 09:15:02 +0000
};
