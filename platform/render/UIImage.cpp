/*
 * Makes pixel buffers for widgets: blank, decoded from a file through stb_image, or copied from
 * bottom-up rows.
 */
#include "platform/render/UIImage.h"

#include <stb_image.h>

#include <cstring>

namespace {
// Raised before use, so the first id is 1. It is a plain int: images must not be constructed on
// two threads at once.
int g_nextImageId = 0;
}

UIImage::UIImage() : _id(++g_nextImageId) {}

UIImage::UIImage(int w, int h, int c) : width(w), height(h), channels(c), _id(++g_nextImageId) {
    pixels.assign(static_cast<size_t>(w) * h * c, 0);
}

std::shared_ptr<UIImage> UIImage::LoadFile(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // The 4 makes stb_image deliver RGBA whatever the file holds, so the copy below can take w * h
    // * 4 bytes.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return nullptr;
    auto img = std::make_shared<UIImage>(w, h, 4);
    std::memcpy(img->pixels.data(), data, img->pixels.size());
    stbi_image_free(data);
    return img;
}

bool UIImage::ReadSize(const std::string& path, int& width, int& height) {
    int n = 0;
    return stbi_info(path.c_str(), &width, &height, &n) != 0;
}

std::shared_ptr<UIImage> UIImage::FromBottomUp(int width, int height, const std::vector<uint8_t>& rgba) {
    auto image = std::make_shared<UIImage>(width, height, 4);
    size_t row = static_cast<size_t>(width) * 4;
    if (rgba.size() < image->pixels.size()) return image;
    // With height 3, rows 0, 1, 2 are filled from source rows 2, 1, 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(image->pixels.data() + static_cast<size_t>(y) * row,
                    rgba.data() + static_cast<size_t>(height - 1 - y) * row, row);
    return image;
}
