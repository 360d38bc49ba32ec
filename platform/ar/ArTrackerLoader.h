#pragma once
#include <string>
#include <vector>

struct ArTrackerModule;

// Finds and loads the tracker's OpenCV module on first use. It is looked for
// at the path in SKARVO_ARTRACKER_MODULE when that is set (and only there),
// else next to the executable, in ../lib beside it, then in the build tree.
// The first outcome sticks: a module is never unloaded, a failure is not
// retried.
class ArTrackerLoader {
public:
    static constexpr const char* kModuleVariable = "SKARVO_ARTRACKER_MODULE";
    static constexpr const char* kModuleFile = "libartracker.so";

    // The process's loader.
    static ArTrackerLoader& Shared();

    // The module, or nullptr with `error` saying why (missing file, missing
    // library it needs, wrong version).
    const ArTrackerModule* Load(std::string& error);
    std::vector<std::string> Candidates() const;

private:
    bool _tried = false;
    const ArTrackerModule* _module = nullptr;
    std::string _error;
};
