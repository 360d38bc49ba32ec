/*
 * Draws rectangle patterns into an RGB buffer and encodes it as a PNG in memory. Png checks the
 * size, fills the background, draws the chosen pattern through Canvas::Fill and passes the buffer
 * to stb_image_write, whose callback collects the bytes. Sizes are fractions of the canvas with
 * lower bounds, so tiny pictures still get visible parts. An unknown pattern name leaves the plain
 * background.
 */
#include "service/PictureGenerator.h"

#include <stb_image_write.h>

#include <algorithm>
#include <vector>

namespace {

struct Canvas {
    int width;
    int height;
    // Three bytes per pixel, rows from the top without padding; Fill's index and the stride given
    // to the PNG writer both rely on this.
    std::vector<unsigned char> pixels;

    // x1 and y1 are exclusive. The rectangle is clipped to the canvas, so callers may pass
    // coordinates outside it, and an inverted rectangle draws nothing.
    void Fill(int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
                // 0x336699 is stored as the bytes 33, 66, 99.
                p[0] = static_cast<unsigned char>(colour >> 16);
                p[1] = static_cast<unsigned char>(colour >> 8);
                p[2] = static_cast<unsigned char>(colour);
            }
    }
};

void DrawModules(Canvas& c, uint32_t accent) {
    // A row of cabinet fronts standing on a floor line.
    int floor = c.height * 4 / 5;
    c.Fill(0, floor, c.width, floor + std::max(1, c.height / 60), accent);
    int unit = std::max(4, c.width / 8);
    int gap = std::max(1, unit / 12);
    // On a 240 x 150 canvas the floor is at 120, unit is 30 and gap 2: the first front covers x 40
    // to 68 and y 60 to 118, and its handle x 53 to 57.
    for (int i = 0; i < 5; ++i) {
        int x = c.width / 6 + i * unit;
        // Fronts 0, 2 and 4 are two units tall, the others one.
        int tall = (i % 2 == 0) ? 2 : 1;
        int top = floor - tall * unit;
        c.Fill(x, top, x + unit - gap, floor - gap, accent);
        c.Fill(x + unit / 2 - gap, top + unit / 4, x + unit / 2 + gap, top + unit / 4 + unit / 5, 0xF0F0F0);
    }
}

void DrawMark(Canvas& c, uint32_t background, uint32_t accent) {
    // An emblem (a shelf in a square) beside two lines standing for the name: reads as a logo, not a control.
    int side = c.height * 3 / 5;
    int x = c.height / 5;
    int y = (c.height - side) / 2;
    c.Fill(x, y, x + side, y + side, accent);
    int inset = std::max(1, side / 6);
    int shelf = std::max(1, side / 10);
    // The two openings leave the shelf between them: at height 100 they span y 30 to 47 and 53 to
    // 70, so the shelf is 6 high.
    c.Fill(x + inset, y + inset, x + side - inset, y + side / 2 - shelf / 2, background);
    c.Fill(x + inset, y + side / 2 + shelf / 2, x + side - inset, y + side - inset, background);
    int text = x + side + c.height / 5;
    // On a canvas too narrow for the lines the right edge falls at or left of the start, and Fill
    // draws nothing.
    c.Fill(text, y + side / 8, c.width - c.height / 5, y + side / 2, accent);
    c.Fill(text, y + side * 5 / 8, text + (c.width - c.height / 5 - text) * 3 / 5, y + side * 7 / 8, accent);
}

}  // namespace

bool PictureGenerator::ParseColour(const std::string& text, uint32_t& out) {
    if (text.size() != 7 || text[0] != '#') return false;
    // Collected apart from out, which keeps its old value when the text is malformed.
    uint32_t value = 0;
    for (size_t i = 1; i < 7; ++i) {
        char ch = text[i];
        int digit = (ch >= '0' && ch <= '9')   ? ch - '0'
                    : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                    : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                               : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    out = value;
    return true;
}

std::string PictureGenerator::Png(const Layout& layout) {
    // Bounds the buffer to 4096 * 4096 * 3 bytes, about 50 MB, and keeps the int arithmetic on
    // sizes from overflowing.
    if (layout.width < 1 || layout.height < 1 || layout.width > 4096 || layout.height > 4096) return {};
    Canvas c{layout.width, layout.height,
             std::vector<unsigned char>(static_cast<size_t>(layout.width) * layout.height * 3)};
    c.Fill(0, 0, c.width, c.height, layout.background);
    if (layout.pattern == "band") {
        c.Fill(0, c.height / 3, c.width, c.height * 2 / 3, layout.accent);
    } else if (layout.pattern == "frame") {
        int t = std::max(2, c.height / 12);
        c.Fill(0, 0, c.width, t, layout.accent);
        c.Fill(0, c.height - t, c.width, c.height, layout.accent);
        c.Fill(0, 0, t, c.height, layout.accent);
        c.Fill(c.width - t, 0, c.width, c.height, layout.accent);
    } else if (layout.pattern == "mark") {
        DrawMark(c, layout.background, layout.accent);
    } else if (layout.pattern == "modules") {
        DrawModules(c, layout.accent);
    } else if (layout.pattern == "stripes") {
        int step = std::max(2, c.height / 8);
        // At height 64 step is 8: stripes start at 8, 24, 40 and 56, each 4 high.
        for (int y = step; y < c.height; y += step * 2)
            c.Fill(0, y, c.width, y + step / 2, layout.accent);
    } else if (layout.pattern == "checker") {
        int step = std::max(2, std::min(c.width, c.height) / 8);
        // Odd rows start one square further right, which makes the checker. The minimum step of 2
        // also keeps both loops advancing.
        for (int y = 0; y < c.height; y += step)
            for (int x = ((y / step) % 2) * step; x < c.width; x += step * 2)
                c.Fill(x, y, x + step, y + step, layout.accent);
    }
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        },
        &png, c.width, c.height, 3, c.pixels.data(), c.width * 3);
    return png;
}
