#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Every JSON text from outside (service answers, files, settings) is parsed
// here: a text over the size limit or nested deeper than the depth limit is
// refused before a document exists, so no walk over a parsed document can
// run out of stack, whatever the text.
class JsonText {
public:
    static constexpr size_t kMaxDepth = 256;
    static constexpr size_t kMaxBytes = 32u << 20;

    // Parses `text` into `out` (nlohmann::json or ordered_json); false with
    // a reason that reads after "is": "not valid JSON", "nested deeper than
    // 256 levels", "larger than ... bytes".
    template <class JsonT>
    static bool Parse(std::string_view text, JsonT& out, std::string& error) {
        if (!Admissible(text, error)) return false;
        out = JsonT::parse(text, nullptr, false);
        if (out.is_discarded()) {
            error = "not valid JSON";
            return false;
        }
        return true;
    }

    // Within both limits; otherwise false with the reason.
    static bool Admissible(std::string_view text, std::string& error);

    // The deepest nesting of arrays and objects outside strings, counting no
    // further than `limit + 1`.
    static size_t NestingDepth(std::string_view text, size_t limit);
};
