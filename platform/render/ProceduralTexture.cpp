/*
 * Computes square RGBA8 patterns from a few settings. Generate looks the settings up in a cache
 * shared by the whole process and, on a miss, lets Fill pick the pattern function, which writes
 * the picture pixel by pixel. Randomness comes from hashing lattice coordinates with the seed, so
 * equal settings give equal pixels without any generator state. The cache has no lock of its own,
 * so calls to Generate must not overlap on different threads.
 */
#include "platform/render/ProceduralTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "platform/math/Mathf.h"
#include "platform/scene/Reflector.h"

namespace {

// Unsigned arithmetic lets the products wrap with a defined result, and negative coordinates
// convert cleanly too.
uint32_t Hash(int32_t x, int32_t y, int32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Uses the low 24 bits, which a float holds exactly, so the result covers 0 to 1 with both ends
// included.
float Rand(int32_t x, int32_t y, int32_t seed) {
    return (Hash(x, y, seed) & 0xFFFFFF) / 16777215.0f;
}

// The remainder of a negative number is negative in C++, so the period is added and reduced again:
// Wrap(-1, 8) goes -1, 7, 7.
int Wrap(int v, int period) {
    return ((v % period) + period) % period;
}

// Value noise whose lattice wraps every px cells along x and py cells along y.
// The hot loop of every pattern: one wrap per axis, the next cell from it.
float TileNoise(float x, float y, int px, int py, int32_t seed) {
    // Floor, not a plain cast, which would round negative coordinates towards zero and fold two
    // cells into one.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // The easing makes the slope zero at each lattice point, so cell borders do not show as
    // creases.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    int xa = Wrap(x0, px), ya = Wrap(y0, py);
    // With a period of 1 both corners are cell 0, and the noise is then constant along that axis.
    int xb = xa + 1 == px ? 0 : xa + 1, yb = ya + 1 == py ? 0 : ya + 1;
    return Mathf::LerpUnclamped(Mathf::LerpUnclamped(Rand(xa, ya, seed), Rand(xb, ya, seed), sx),
                                Mathf::LerpUnclamped(Rand(xa, yb, seed), Rand(xb, yb, seed), sx), sy);
}

// Fractal sum in 0..1 that tiles over u, v in 0..1; base lattice px by py cells.
float Fbm(float u, float v, int px, int py, int octaves, int32_t seed) {
    // The sum is divided by the total weight: three octaves weigh 0.5 + 0.25 + 0.125 = 0.875. At
    // least one octave is required, or this becomes 0 / 0.
    float sum = 0, amp = 0.5f, norm = 0;
    px = std::max(1, px);
    py = std::max(1, py);
    for (int o = 0; o < octaves; ++o) {
        // Each octave has its own seed, so the layers do not repeat one another. Coordinates and
        // periods double together, which keeps every octave tiling over 0..1.
        sum += TileNoise(u * px, v * py, px, py, seed + o * 101) * amp;
        norm += amp;
        amp *= 0.5f;
        px *= 2;
        py *= 2;
    }
    return sum / norm;
}

void Put(std::vector<uint8_t>& rgba, int n, int x, int y, const Color& c) {
    size_t i = (static_cast<size_t>(y) * n + x) * 4;
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255)); };
    rgba[i] = b(c.r);
    rgba[i + 1] = b(c.g);
    rgba[i + 2] = b(c.b);
    rgba[i + 3] = b(c.a);
}

// Blends alpha as well and does not clamp t; callers clamp where their value can leave 0..1.
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The two edges must differ, as their distance is the divisor.
float Smooth(float e0, float e1, float x) {
    float t = Mathf::Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Oak-like grain darkness at (u, v) in 0..1: growth rings as fine lines along
// u that wave slowly, open pores in short streaks, and a broad tone drift.
float Grain(float u, float v, float density, int32_t seed) {
    // A whole number of lines lets the last ring meet the first at the tile's edge. Density 1
    // gives 48.
    int lines = std::max(4, static_cast<int>(std::lround(48 * density)));
    float warp = Fbm(u, v, 1, 2, 3, seed) - 0.5f;
    // The warp lies within -0.5..0.5, so a ring moves by at most one line either way.
    float w = v * lines + warp * 2.0f;
    float ring = std::floor(w);
    float f = w - ring;
    // Darkness builds from 0.5 to 0.9 of a ring and drops off sharply after 0.93: at 0.7 it is
    // half, at 0.92 full.
    float late = Smooth(0.5f, 0.9f, f) * (1 - Smooth(0.93f, 1.0f, f));
    // The warp can push ring below 0 or past the last line; wrapping gives such a ring the same
    // darkness as its counterpart across the edge.
    float ringDark = 0.45f + 0.55f * Rand(Wrap(static_cast<int>(ring), lines), 17, seed);
    // Few cells along u and many along v stretch the noise into streaks. Only values above 0.56
    // count, with full strength from 0.81.
    float pores = Mathf::Clamp01((Fbm(u, v, 6, 128, 2, seed + 7) - 0.56f) * 4);
    float tone = Fbm(u, v, 1, 5, 3, seed + 13);
    return Mathf::Clamp01(late * 0.55f * ringDark + pores * 0.3f + (tone - 0.5f) * 0.5f + 0.25f);
}

}  // namespace

void ProceduralTexture::Settings::Reflect(Reflector& r) {
    r.Field("kind", kind);
    r.Field("size", size);
    r.Field("colorA", colorA);
    r.Field("colorB", colorB);
    r.Field("scale", scale);
    r.Field("seed", seed);
}

// Generate and the shader warm-up both rely on this clamp, so the size told beforehand matches the
// picture made later.
int ProceduralTexture::Size(const Settings& s) {
    return std::clamp(s.size, 4, 4096);
}

bool ProceduralTexture::Generate(const Settings& s, int& width, int& height, std::vector<uint8_t>& rgba) {
    int n = Size(s);
    width = height = n;
    // Worlds come and go (tests, scene reloads); the same pattern is made once.
    char key[256];
    // The key uses the clamped side n, so sizes 1 and 4 share an entry. %g keeps six significant
    // digits; settings that differ only beyond those share one too.
    std::snprintf(key, sizeof key, "%s|%d|%g,%g,%g,%g|%g,%g,%g,%g|%g|%d", s.kind.c_str(), n, s.colorA.r, s.colorA.g,
                  s.colorA.b, s.colorA.a, s.colorB.r, s.colorB.g, s.colorB.b, s.colorB.a, s.scale, s.seed);
    static std::map<std::string, std::vector<uint8_t>> cache;
    if (auto it = cache.find(key); it != cache.end()) {
        rgba = it->second;
        return true;
    }
    bool known = Fill(s, n, rgba);
    if (known) {
        // The whole cache is dropped at 32 entries, which bounds its memory: a 512 pixel picture
        // takes 1 MiB, so 32 of them take 32 MiB.
        if (cache.size() >= 32) cache.clear();
        cache.emplace(key, rgba);
    }
    return known;
}

bool ProceduralTexture::Fill(const Settings& s, int n, std::vector<uint8_t>& rgba) {
    rgba.assign(static_cast<size_t>(n) * n * 4, 255);
    if (s.kind == "wood")
        Wood(s, n, rgba);
    else if (s.kind == "planks")
        Planks(s, n, rgba);
    else if (s.kind == "plaster")
        Plaster(s, n, rgba);
    else if (s.kind == "noise")
        Noise(s, n, rgba);
    else if (s.kind == "checker")
        Checker(s, n, rgba);
    else if (s.kind == "view")
        View(s, n, rgba);
    else {
        // Grey goes into all four channels, alpha included. Generate does not cache this result.
        std::fill(rgba.begin(), rgba.end(), 128);
        return false;
    }
    return true;
}

void ProceduralTexture::Wood(const Settings& s, int n, std::vector<uint8_t>& rgba) {
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Sampling at pixel centres keeps the first and last column from being the same point
            // of the tile.
            float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
            Put(rgba, n, x, y, Mix(s.colorA, s.colorB, Grain(u, v, s.scale, s.seed)));
        }
}

void ProceduralTexture::Planks(const Settings& s, int n, std::vector<uint8_t>& rgba) {
    // Boards along u: `rows` boards across the tile, each split into two staggered lengths.
    int rows = std::max(1, static_cast<int>(std::lround(5 * s.scale)));
    for (int y = 0; y < n; ++y) {
        float v = (y + 0.5f) / n;
        // The min guards against v * rows rounding up to rows on the last line.
        int row = std::min(rows - 1, static_cast<int>(v * rows));
        float inRow = v * rows - row;
        float offset = Rand(row, 3, s.seed);
        for (int x = 0; x < n; ++x) {
            float u = (x + 0.5f) / n;
            float along = (u + offset) * 2;  // two boards per tile length
            // Along grows by exactly 2 across the tile, so the board cut by the right edge goes on
            // at the left with the same id. With offset 0.3 it runs from 0.6 to 2.6: board 0, 1,
            // then 0 again.
            int board = static_cast<int>(std::floor(along)) & 1;
            float inBoard = along - std::floor(along);
            int boardId = row * 2 + board;
            float tint = Rand(boardId, 11, s.seed) - 0.5f;
            // Random shifts and a seed per board make neighbours look cut from different wood.
            // Coordinates past 1 are fine because the noise wraps.
            float g =
                Grain(u + Rand(boardId, 9, s.seed), v + Rand(boardId, 5, s.seed), rows / 8.0f, s.seed + boardId * 17);
            Color c = Mix(s.colorA, s.colorB, Mathf::Clamp01(g * 0.85f + tint * 0.3f));
            // Dark seams between boards and at board ends.
            float edgeV = std::min(inRow, 1 - inRow) * (static_cast<float>(n) / rows);
            // Edge distances are in pixels, a board being n / 2 long, so seams keep their width at
            // any picture size.
            float edgeU = std::min(inBoard, 1 - inBoard) * (n * 0.5f);
            // The factor runs from 0.8 at the edge to 1 at 1.2 pixels: 0.6 pixels in, seam is 0.5
            // and the colour is scaled by 0.9.
            float seam = Mathf::Clamp01(std::min(edgeV, edgeU) / 1.2f);
            c = c * (0.8f + 0.2f * seam);
            c.a = 1;
            Put(rgba, n, x, y, c);
        }
    }
}

void ProceduralTexture::Plaster(const Settings& s, int n, std::vector<uint8_t>& rgba) {
    int period = std::max(2, static_cast<int>(std::lround(8 * s.scale)));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
            float k = Fbm(u, v, period, period, 5, s.seed);
            // The noise crowds around 0.5, so its contrast is raised: 0.3 and below gives colorA,
            // 0.7 and above colorB.
            Put(rgba, n, x, y, Mix(s.colorA, s.colorB, Mathf::Clamp01((k - 0.5f) * 2.5f + 0.5f)));
        }
}

void ProceduralTexture::Noise(const Settings& s, int n, std::vector<uint8_t>& rgba) {
    int period = std::max(1, static_cast<int>(std::lround(4 * s.scale)));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
            Put(rgba, n, x, y, Mix(s.colorA, s.colorB, Fbm(u, v, period, period, 5, s.seed)));
        }
}

void ProceduralTexture::Checker(const Settings& s, int n, std::vector<uint8_t>& rgba) {
    int cells = std::max(1, static_cast<int>(std::lround(8 * s.scale)));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Integer division finds the cell: with 8 cells on 512 pixels, x = 63 is in cell 0 and
            // x = 64 in cell 1.
            bool odd = ((x * cells / n) + (y * cells / n)) & 1;
            Put(rgba, n, x, y, odd ? s.colorB : s.colorA);
        }
}

void ProceduralTexture::View(const Settings& s, int n, std::vector<uint8_t>& rgba) {
    // A soft outdoor view: sky from colorA at the horizon to colorB above, light
    // clouds, and a hazy tree line along the bottom third.
    Color trees{0.55f, 0.64f, 0.55f, 1};  // hazy with distance
    Color near{0.5f, 0.62f, 0.45f, 1};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
            // Layers are painted back to front, each over the last: sky, clouds, trees, hedge.
            // Their order must stay.
            Color c = Mix(s.colorA, s.colorB, Mathf::Clamp01((v - 0.25f) / 0.75f));
            float cloud = Fbm(u, v, 2, 7, 5, s.seed + 3);
            c = Mix(c, Color(1, 1, 1, 1), Mathf::Clamp01((cloud - 0.55f) * 2.2f) * Mathf::Clamp01((v - 0.35f) * 3));
            // A fixed v makes the height depend on u alone, which gives a skyline between 0.26 and
            // 0.34.
            float ridge = 0.26f + 0.08f * Fbm(u, 0.5f, 4, 1, 4, s.seed + 9);
            // Haze tints the top 0.08 of the trees, from 35 percent colorA at the ridge down to
            // none.
            if (v < ridge) c = Mix(trees, s.colorA, Mathf::Clamp01((v - ridge + 0.08f) / 0.08f) * 0.35f);
            // At 0.17 at most, the hedge stays below the lowest ridge, so some trees show above
            // it.
            float hedge = 0.12f + 0.05f * Fbm(u, 0.25f, 8, 1, 4, s.seed + 19);
            if (v < hedge) c = Mix(near, trees, Fbm(u, v, 16, 16, 3, s.seed) * 0.6f);
            Put(rgba, n, x, y, c);
        }
}
