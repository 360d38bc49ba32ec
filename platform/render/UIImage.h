#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Pixels a widget shows: rows from the top of the image down, `channels`
// bytes per pixel (1: coverage/alpha, 4: RGBA). `version` changes whenever
// the pixels do, so a renderer knows when to upload again.
class UIImage {
public:
    int width = 0;
    int height = 0;
    int channels = 4;
    std::vector<uint8_t> pixels;

    UIImage();
    UIImage(int w, int h, int channels);

    // Unique per image for the run; renderers key their textures by it.
    int id() const { return _id; }
    unsigned version() const { return _version; }
    void MarkChanged() { ++_version; }

    // Decodes an image file (PNG, JPEG...) to RGBA; null when it cannot be read.
    static std::shared_ptr<UIImage> LoadFile(const std::string& path);
    // Reads only the size of an image file; false when it cannot be read.
    static bool ReadSize(const std::string& path, int& width, int& height);
    // RGBA rows from the bottom up (a decoded download, a texture's pixels);
    // all transparent when `rgba` is shorter than the size says.
    static std::shared_ptr<UIImage> FromBottomUp(int width, int height, const std::vector<uint8_t>& rgba);

private:
    int _id;
    unsigned _version = 1;
};
