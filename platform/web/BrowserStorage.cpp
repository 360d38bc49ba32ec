/*
 * Keeps strings in the page's localStorage through small JavaScript functions. Each catches the
 * browser's exceptions and returns 0, so a refusal reaches the C++ caller as false.
 */
#include "platform/web/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(char*, skarvo_storage_read, (const char* key), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(key));
        if (value === null) return 0;
        // Counts UTF-8 bytes plus the terminating zero; value.length counts UTF-16 units and would
        // be too small for "é".
        var size = lengthBytesUTF8(value) + 1;
        var out = _malloc(size);
        stringToUTF8(value, out, size);
        return out;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, skarvo_storage_write, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, skarvo_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

bool BrowserStorage::Read(const std::string& key, std::string& value) {
    char* text = skarvo_storage_read(key.c_str());
    // A stored empty string still gives a non-null pointer, so it counts as found. On failure
    // `value` keeps its old content.
    if (!text) return false;
    value = text;
    std::free(text);
    return true;
}

bool BrowserStorage::Write(const std::string& key, const std::string& value) {
    return skarvo_storage_write(key.c_str(), value.c_str()) != 0;
}

bool BrowserStorage::Remove(const std::string& key) {
    return skarvo_storage_remove(key.c_str()) != 0;
}
#endif
