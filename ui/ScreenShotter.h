#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Texture2D;

// Off-screen pictures of the room: the camera's view rendered once more into
// a render target of the asked size, read back and encoded.
class ScreenShotter {
public:
    // RGB, rows bottom-up; null when nothing could be rendered. No camera: the main camera.
    static std::unique_ptr<Texture2D> Snap(int width, int height, Camera* camera = nullptr);
    static std::vector<uint8_t> SnapJpg(int width, int height, int quality, Camera* camera = nullptr);
    // Also written to `path`.
    static std::vector<uint8_t> SnapJpg(int width, int height, const std::string& path, int quality,
                                        Camera* camera = nullptr);
    static std::vector<uint8_t> SnapPng(int width, int height, Camera* camera = nullptr);
    static std::vector<uint8_t> SnapPng(int width, int height, const std::string& path, Camera* camera = nullptr);
    // Through the main camera turned as the room view is, standing where every product fills the picture;
    // the room view itself without products.
    static std::unique_ptr<Texture2D> SnapFurniture(int width, int height);
    static std::vector<uint8_t> SnapFurnitureJpg(int width, int height, int quality);
};
