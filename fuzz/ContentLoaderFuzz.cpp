// Arbitrary bytes as a content file beside the authored content (so asset
// references of the input resolve): loaded as a scene (the first byte even)
// or as an asset or template, in a world of its own that then ends.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// A content folder of links to the authored folders, plus fuzz/input.json;
// removed when the program ends.
struct ContentFolder {
    fs::path root = fs::temp_directory_path() / ("skarvo-content-fuzz-" + std::to_string(getpid()));
    ContentFolder() {
        Log::SetEcho(false);
        fs::create_directories(root / "fuzz");
        for (const auto& entry : fs::directory_iterator(SKARVO_SOURCE_DIR "/content"))
            if (entry.is_directory()) {
                std::error_code ec;
                fs::create_directory_symlink(entry.path(), root / entry.path().filename(), ec);
            }
    }
    ~ContentFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const fs::path& Root() {
    static const ContentFolder folder;
    return folder.root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const fs::path& root = Root();
    {
        std::ofstream out(root / "fuzz/input.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    }
    World world(root.string());
    std::string error;
    if (data[0] % 2 == 0) {
        int id = world.LoadScene("fuzz/input.json", &error);
        Check(id != 0 || !error.empty());
        if (id != 0) world.UnloadScene();
    } else {
        Object* loaded = world.assets().Load("fuzz/input.json", &error);
        Check(loaded != nullptr || !error.empty());
    }
    return 0;
}
