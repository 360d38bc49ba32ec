#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads a PDF back with poppler's tools, as a person's viewer would show it.
class PdfReader {
public:
    // Empty when poppler-utils (pdftotext, pdftoppm, pdfinfo) is installed, else what is missing.
    static std::string MissingTools();
    // The text of every page in reading order (pdftotext -layout); empty when unreadable.
    static std::string Text(const std::string& pdf);
    // The number of pages (pdfinfo); 0 when unreadable.
    static int Pages(const std::string& pdf);
    // Page `page` (from 1) drawn at `dpi` as RGBA rows from the bottom; false when it cannot be drawn.
    static bool Render(const std::string& pdf, int page, int dpi, int& width, int& height, std::vector<uint8_t>& rgba);
    // Share of the pixels with a clear colour (not white, grey or black): text and rules are grey, a picture is not.
    static double ColouredShare(const std::vector<uint8_t>& rgba);
};
