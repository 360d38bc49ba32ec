// Arbitrary bytes as one of the app's settings files (the first byte picks):
// the stored choices (settings.json, read at the first lookup) or the
// configuration (skarvo.conf, JSON or "key = value" lines). A damaged file
// is ignored or refused with a reason; what reads is there to look up.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/Log.h"
#include "platform/system/Settings.h"
#include "platform/system/StoredSettings.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

struct Folder {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("skarvo-settings-fuzz-" + std::to_string(getpid()));
    Folder() {
        Log::SetEcho(false);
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
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        const std::string path = (folder.root / "settings.json").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        StoredSettings::SetPath(path);
        const int country = StoredSettings::GetInt("skarvo_countryID", -7);
        Check(StoredSettings::HasKey("skarvo_countryID") || country == -7);
    } else {
        Settings settings;
        std::string error;
        if (!settings.LoadText(text, &error)) Check(!error.empty());
        (void)settings.GetString("arCalibration", "");
        (void)settings.GetInt("httpMaxBodyBytes", 1);
    }
    return 0;
}
