// Arbitrary texts in the printable quote: the display texts and the price
// list's names come from the service. Lines give the title, dealer, date,
// the five headings and the total; the lines after them are rows, their
// fields split by tabs. The PDF is written, or refused with a reason.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/QuoteDocument.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("skarvo-quote-fuzz-" + std::to_string(getpid()) + ".pdf")).string();
    std::vector<std::string> lines = Split(std::string(reinterpret_cast<const char*>(data), size), '\n');
    lines.resize(std::max<size_t>(lines.size(), 9));
    QuoteDocument quote;
    std::string* texts[] = {&quote.title,         &quote.dealerName,   &quote.date,
                            &quote.numberHeading, &quote.nameHeading,  &quote.countHeading,
                            &quote.unitHeading,   &quote.priceHeading, &quote.total};
    for (size_t i = 0; i < 9; ++i)
        *texts[i] = lines[i];
    for (size_t i = 9; i < lines.size() && quote.rows.size() < 120; ++i) {
        std::vector<std::string> f = Split(lines[i], '\t');
        f.resize(std::max<size_t>(f.size(), 5));
        quote.rows.push_back({f[0], f[1], static_cast<int32_t>(f[2].size()) - 2, f[3], f[4]});
    }
    std::string error;
    if (!quote.Write(path, error)) Check(!error.empty());
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
