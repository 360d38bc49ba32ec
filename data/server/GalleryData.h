#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Reflector.h"

// Saved scenes offered in the gallery. A thumbnail's address is `imagePath`
// followed directly by the scene's `image`.
struct GalleryData {
    struct Scene {
        std::string name;
        std::string image;
        std::string sceneID;
        int32_t seriesID = 0;

        void Reflect(Reflector& r) {
            r.Field("name", name);
            r.Field("image", image);
            r.Field("sceneID", sceneID);
            r.Field("seriesID", seriesID);
        }
    };

    std::vector<Scene> scenes;
    std::string imagePath;

    std::string ThumbnailAddress(const Scene& scene) const { return imagePath + scene.image; }

    void Reflect(Reflector& r) {
        r.Field("scenes", scenes);
        r.Field("imagePath", imagePath);
    }
};
