/*
 * Formats dates, times and floats and parses floats in one fixed notation. Day and month names
 * come from the tables here, not from the system's locale data. Float conversion uses charconv
 * where the library supports it for floats, and strtof and snprintf otherwise.
 */
#include "platform/system/Culture.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
}  // namespace

std::tm Culture::LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form fills our own struct, so threads do not share localtime's static buffer.
    localtime_r(&now, &local);
    return local;
}

std::string Culture::LongDate(const std::tm& t) {
    char buffer[64];
    // A weekday or month out of range falls back to index 0, Sunday or January, so the tables are
    // never read past their ends.
    int day = (t.tm_wday >= 0 && t.tm_wday < 7) ? t.tm_wday : 0;
    int month = (t.tm_mon >= 0 && t.tm_mon < 12) ? t.tm_mon : 0;
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d", kDays[day], t.tm_mday, kMonths[month], t.tm_year + 1900);
    return buffer;
}

std::string Culture::LongTime(const std::tm& t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

// Writes `out` only on success. The whole trimmed text must be a number, so "1.5x" fails, as do
// empty text, infinities, NaN and values out of range.
bool Culture::TryParseFloat(const std::string& text, float& out) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    if (begin == end) return false;
    const char* first = text.data() + begin;
    if (*first == '+') {  // from_chars takes no plus sign
        ++first;
        // Without this check "+-5" would be read as -5 once the plus is skipped.
        if (first == text.data() + end || *first == '-') return false;
    }
    float value = 0;
#ifdef __cpp_lib_to_chars
    auto result = std::from_chars(first, text.data() + end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + end || !std::isfinite(value)) return false;
#else
    // The web toolchain's library parses no floats with from_chars; strtof
    // in the C locale reads the same texts once hexadecimal is refused.
    std::string number(first, text.data() + end);
    // strtof would read "0x10" as 16, while from_chars in general format stops at the "x".
    if (number.find_first_of("xX") != std::string::npos) return false;
    char* stop = nullptr;
    // strtof reports a range error through errno but never clears it, so an old value would look
    // like a failure.
    errno = 0;
    value = std::strtof(number.c_str(), &stop);
    if (stop != number.c_str() + number.size() || errno == ERANGE || !std::isfinite(value)) return false;
#endif
    out = value;
    return true;
}

std::string Culture::FormatFloat(float value) {
    char buffer[32];
#ifdef __cpp_lib_to_chars
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero; result.ptr marks the end of the text.
    return std::string(buffer, result.ptr);
#else
    // The shortest text that reads back as the same float, as to_chars gives.
    for (int digits = 1; digits <= 9; ++digits) {
        // Nine significant digits are enough for any finite float to read back exactly. 0.1f
        // already stops at one digit, with "0.1".
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
#endif
}
