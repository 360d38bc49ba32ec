#pragma once
#include <cstdint>
#include <string>
#include <vector>

class World;

// The room's furniture as a glTF 2.0 binary (.glb) for other viewers: one node
// per active product (its display name, with name, item number, key, material
// and its index in the room dump in `extras`), meshes with normals and
// texture coordinates, metallic-roughness materials with embedded pictures,
// and a camera node for the main camera's view. Metres, +Y up, the floor at
// y = 0; the engine's left-handed space is mirrored along z into glTF's.
class RoomModel {
public:
    struct Options {
        // The walls and floor as one more node, "Room".
        bool withRoom = false;
    };

    // False with the reason when the room holds no furniture.
    static bool Build(World& world, const Options& options, std::vector<uint8_t>& glb, std::string& error);
    // Build, written beside `path` and renamed into place.
    static bool Write(World& world, const std::string& path, const Options& options, std::string& error);
    // A file name not yet taken in the user's desktop folder (else the documents
    // folder, else the working folder).
    static std::string DefaultPath();

    static constexpr const char* kGenerator = "Skarvo configurator";
};
