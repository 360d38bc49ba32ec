/*
 * Resolves the tracker module once per process. Load takes the first candidate path that exists,
 * opens it, calls its entry point for the function table and keeps that table only if its version
 * matches. The outcome stays in the loader, so later calls repeat the same table or the same
 * error.
 */
#include "platform/ar/ArTrackerLoader.h"

#include <cstdlib>
#include <filesystem>

#include "platform/ar/ArFrame.h"
#include "platform/ar/ArTrackerModule.h"
#include "platform/system/Log.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace fs = std::filesystem;

#ifndef __EMSCRIPTEN__
namespace {
// The module's image decoder reads these limits when it is loaded; past them
// an image file is refused from its header, before its pixels take memory.
void LimitDecodedImages() {
    // The final 0 leaves a value already set in the environment alone. Both limits count: 16384 x
    // 2048 is exactly kMaxPixels, while 16384 x 16384 fits each side but has too many pixels.
    setenv("OPENCV_IO_MAX_IMAGE_WIDTH", std::to_string(ArFrame::kMaxSide).c_str(), 0);
    setenv("OPENCV_IO_MAX_IMAGE_HEIGHT", std::to_string(ArFrame::kMaxSide).c_str(), 0);
    setenv("OPENCV_IO_MAX_IMAGE_PIXELS", std::to_string(ArFrame::kMaxPixels).c_str(), 0);
}
}  // namespace
#endif

ArTrackerLoader& ArTrackerLoader::Shared() {
    static ArTrackerLoader loader;
    return loader;
}

// Order is priority. For /opt/app/bin/viewer the list starts with /opt/app/bin, then /opt/app/lib.
// A variable set to an empty string counts as unset.
std::vector<std::string> ArTrackerLoader::Candidates() const {
    const char* chosen = std::getenv(kModuleVariable);
    if (chosen && *chosen) return {chosen};
    std::vector<std::string> out;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        out.push_back((exe.parent_path() / kModuleFile).string());
        out.push_back((exe.parent_path().parent_path() / "lib" / kModuleFile).string());
    }
#ifdef SKARVO_ARTRACKER_BUILD_PATH
    out.push_back(SKARVO_ARTRACKER_BUILD_PATH);
#endif
    return out;
}

const ArTrackerModule* ArTrackerLoader::Load(std::string& error) {
    if (_tried) {
        error = _error;
        return _module;
    }
    _tried = true;
#ifdef __EMSCRIPTEN__
    _error = "no marker detector in this build";
#else
    // Must come before dlopen, since the limits are read while the module loads.
    LimitDecodedImages();
    std::vector<std::string> candidates = Candidates();
    std::string path;
    std::error_code ec;
    // Only the first existing file is tried; if it fails to load, the later candidates are not.
    for (const std::string& c : candidates)
        if (fs::exists(c, ec)) {
            path = c;
            break;
        }
    if (path.empty()) {
        _error = std::string("no tracker module ") + kModuleFile + " at";
        for (size_t i = 0; i < candidates.size(); ++i)
            _error += (i ? ", " : " ") + candidates[i];
    } else if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        // Kept open for the life of the process: its objects may outlive any owner here.
        using Entry = const ArTrackerModule* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(handle, ArTrackerModule::kEntryPoint));
        const ArTrackerModule* module = entry ? entry() : nullptr;
        if (!module)
            _error = path + " has no " + ArTrackerModule::kEntryPoint;
        else if (module->version != ArTrackerModule::kVersion)
            _error = path + " is version " + std::to_string(module->version) + ", not " +
                     std::to_string(ArTrackerModule::kVersion);
        else
            _module = module;
    } else {
        // Read at once, because another dl call would replace the message. RTLD_NOW brings
        // unresolved functions here too, instead of at their first call.
        const char* why = dlerror();
        _error = "cannot load " + path + ": " + (why ? why : "unknown error");
    }
    if (_module) Log::Info("AR tracker module " + path);
#endif
    error = _error;
    return _module;
}
