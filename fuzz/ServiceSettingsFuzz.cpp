// Arbitrary bytes as the service's configuration file. A file that loads
// gives settings that validate or are refused with a reason, and never
// leaves the secrets empty.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/Log.h"
#include "service/ServiceSettings.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

struct Folder {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("skarvo-service-config-fuzz-" + std::to_string(getpid()));
    Folder() {
        Log::SetQuiet(true);
        std::filesystem::create_directories(root);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Folder folder;
    const std::string path = (folder.root / "skarvo-service.json").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ServiceSettings settings;
    std::string error;
    if (!ServiceSettings::Load(path, settings, error)) {
        Check(!error.empty());
        return 0;
    }
    if (settings.Validate(error))
        Check(!settings.salt.empty());
    else
        Check(!error.empty());
    (void)settings.PictureBase(8470);
    return 0;
}
