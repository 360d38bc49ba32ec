/*
 * Runs poppler's command-line tools through the shell and turns what they give back into text, a
 * page count or pixels. Text and page count are read from a tool's standard output through a pipe,
 * while a drawn page passes through a temporary PNG next to the PDF. A tool that fails shows up as
 * an empty string, 0 or false.
 */
#include "PdfReader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/render/ImageCodec.h"

namespace {
// `path` as one shell word.
std::string Quoted(const std::string& path) {
    // Single quotes allow no escapes inside, so a quote in the path closes the word, adds \' and
    // opens it again: a'b becomes 'a'\''b'.
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    return ::pclose(pipe) == 0 ? out : std::string();
}
}  // namespace

std::string PdfReader::MissingTools() {
    std::string missing;
    for (const char* tool : {"pdftotext", "pdftoppm", "pdfinfo"})
        if (std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) != 0)
            missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing;
}

std::string PdfReader::Text(const std::string& pdf) {
    return Output("pdftotext -layout -enc UTF-8 " + Quoted(pdf) + " - 2> /dev/null");
}

int PdfReader::Pages(const std::string& pdf) {
    const std::string info = Output("pdfinfo " + Quoted(pdf) + " 2> /dev/null");
    const size_t at = info.find("Pages:");
    // Skips the 6 characters of "Pages:"; atoi passes over the padding and stops at the line's
    // end.
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

bool PdfReader::Render(const std::string& pdf, int page, int dpi, int& width, int& height, std::vector<uint8_t>& rgba) {
    const std::string prefix = pdf + "-page" + std::to_string(page);
    const std::string p = std::to_string(page);
    if (std::system(("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " + p + " -l " + p + " " +
                     Quoted(pdf) + " " + Quoted(prefix) + " 2> /dev/null")
                        .c_str()) != 0)
        return false;
    // -singlefile keeps pdftoppm from adding a page number, so the file is exactly the prefix plus
    // .png.
    const bool ok = ImageCodec::DecodeFile(prefix + ".png", width, height, rgba);
    std::error_code ec;
    std::filesystem::remove(prefix + ".png", ec);
    return ok;
}

double PdfReader::ColouredShare(const std::vector<uint8_t>& rgba) {
    if (rgba.empty()) return 0;
    size_t coloured = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // The three differences add up to twice the spread between the largest and smallest
        // channel, so a pixel counts when its spread exceeds 20: 200, 190, 180 gives 10 + 10 + 20
        // = 40 and does not.
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        if (std::abs(r - g) + std::abs(g - b) + std::abs(r - b) > 40) ++coloured;
    }
    return static_cast<double>(coloured) / (rgba.size() / 4);
}
