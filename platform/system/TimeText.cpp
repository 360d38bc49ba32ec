/*
 * Formats the system clock as UTC text by two routes: strftime for purely numeric patterns, and
 * built-in English name tables for dates with day and month names.
 */
#include "platform/system/TimeText.h"

#include <cstdio>
#include <ctime>

namespace {

// Patterns must stay numeric, since strftime takes names from the locale. A result that does not
// fit the buffer gives an empty string.
std::string Format(const char* pattern) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[64];
    size_t n = std::strftime(buffer, sizeof buffer, pattern, &utc);
    return std::string(buffer, n);
}

// "Fri, 03 May 2024 09:15:02 " and the zone, with the names in English whatever the process locale.
std::string DayDate(const char* zone) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[64];
    // tm_year counts from 1900, so 124 prints as 2024; tm_wday and tm_mon start at 0 and index the
    // tables directly.
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d %s", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec, zone);
    return buffer;
}

}  // namespace

std::string TimeText::IsoUtcNow() {
    return Format("%Y-%m-%dT%H:%M:%SZ");
}

std::string TimeText::CompactUtcNow() {
    return Format("%Y%m%dT%H%M%SZ");
}

// The zone is only a label appended to the UTC time; it shifts nothing.
std::string TimeText::MailDateNow() {
    return DayDate("+0000");
}

std::string TimeText::HttpDateNow() {
    return DayDate("GMT");
}
