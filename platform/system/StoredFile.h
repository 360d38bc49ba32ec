#pragma once
#include <string>

// A named text kept beside the stored settings across runs: a file in the
// settings file's folder, or in the web build the page's local storage under
// "skarvo_" + name.
class StoredFile {
public:
    // False when nothing is stored under `name`.
    static bool Read(const std::string& name, std::string& text);
    // Replaces the text as a whole: a crash while writing leaves the old one.
    static bool Write(const std::string& name, const std::string& text);
    // True when nothing is stored under `name` afterwards.
    static bool Remove(const std::string& name);
    // The file path, or the local-storage key.
    static std::string Location(const std::string& name);

    // Writes `text` to `path` through a file beside it renamed into place,
    // creating the folder when needed.
    static bool WriteAtomically(const std::string& path, const std::string& text);
};
