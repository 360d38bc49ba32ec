#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Color.h"

class Reflector;

// Generated, seamlessly tiling RGBA8 pictures for authored materials, so the
// room and the furniture need no image files. Rows bottom-up; u (x) runs along
// the wood grain.
class ProceduralTexture {
public:
    struct Settings {
        std::string kind;  // "wood", "planks", "plaster", "noise", "checker", "view"
        int32_t size = 512;
        Color colorA{0.8f, 0.8f, 0.8f, 1};
        Color colorB{0.5f, 0.5f, 0.5f, 1};
        float scale = 1;   // feature density
        int32_t seed = 1;
        void Reflect(Reflector& r);
    };

    // False for an unknown kind (the pixels are then a neutral grey).
    static bool Generate(const Settings& s, int& width, int& height, std::vector<uint8_t>& rgba);
    // The side of the square Generate makes, without making it.
    static int Size(const Settings& s);

private:
    static bool Fill(const Settings& s, int n, std::vector<uint8_t>& rgba);
    static void Wood(const Settings& s, int n, std::vector<uint8_t>& rgba);
    static void Planks(const Settings& s, int n, std::vector<uint8_t>& rgba);
    static void Plaster(const Settings& s, int n, std::vector<uint8_t>& rgba);
    static void Noise(const Settings& s, int n, std::vector<uint8_t>& rgba);
    static void Checker(const Settings& s, int n, std::vector<uint8_t>& rgba);
    static void View(const Settings& s, int n, std::vector<uint8_t>& rgba);
};
