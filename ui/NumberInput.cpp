/*
 * Reads a whole number from a text field and steps it by an amount, as plus and minus buttons
 * would.
 */
#include "ui/NumberInput.h"

#include <charconv>

#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "platform/ui/UIInput.h"

SKARVO_DEFINE_TYPE(NumberInput)

int32_t NumberInput::GetValue() const {
    std::string text = inputField ? inputField->value() : std::string();
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts a minus sign but not a plus, so the plus is skipped here.
    if (begin != end && *begin == '+') ++begin;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be one number: "12a", surrounding spaces, an empty field and values
    // beyond int32_t all give 0.
    if (ec != std::errc() || ptr != end || begin == end) {
        Log::Warning("Could not parse " + text, this);
        return 0;
    }
    return value;
}

void NumberInput::Add(int32_t amount) {
    if (!inputField) return;
    // Summed in 64 bits and then clamped, so 2147483647 plus 1 stays 2147483647 instead of
    // overflowing. Unreadable text counts as 0.
    int64_t sum = static_cast<int64_t>(GetValue()) + amount;
    if (sum > INT32_MAX) sum = INT32_MAX;
    if (sum < INT32_MIN) sum = INT32_MIN;
    inputField->SetValue(std::to_string(sum));
}

void NumberInput::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("inputField", inputField);
    r.Method("Add", &NumberInput::Add);
}
