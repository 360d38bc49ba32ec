#pragma once
#include <ctime>
#include <string>

// The device culture's text forms. The app uses one fixed, culture-neutral
// notation everywhere, so texts never depend on the machine's locale:
// long date "dddd, dd MMMM yyyy", long time "HH:mm:ss", "." as decimal point.
class Culture {
public:
    static std::tm LocalNow();
    static std::string LongDate(const std::tm& t);  // "Tuesday, 22 December 2026"
    static std::string LongTime(const std::tm& t);  // "20:54:46"
    static std::string LongDateNow() { return LongDate(LocalNow()); }
    static std::string LongTimeNow() { return LongTime(LocalNow()); }

    // Decimal number with optional sign and exponent, surrounding blanks allowed.
    static bool TryParseFloat(const std::string& text, float& out);
    // Shortest text that reads back as the same value.
    static std::string FormatFloat(float value);
};
