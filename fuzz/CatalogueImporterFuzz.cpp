// Arbitrary bytes as one file of a catalogue folder (the first byte picks
// which), imported into a fresh database: all of it or nothing, and a
// refusal names its reason.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/Log.h"
#include "service/CatalogueImporter.h"
#include "service/DatabaseSchema.h"
#include "service/SqliteDatabase.h"

namespace {

namespace fs = std::filesystem;

// Traps instead of using assert, so the check also works under NDEBUG and the fuzzer sees a crash.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

const char* const kFiles[] = {"countries.json",    "languages.json", "materials.json",    "products.json",
                              "series.json",       "dealers.json",   "pictures.json",     "gallery.json",
                              "pricelists/1.json", "texts/1.json",   "scenes/living.json"};

// The process id in the name keeps parallel fuzzing processes out of each other's files.
struct Folder {
    fs::path root = fs::temp_directory_path() / ("skarvo-catalogue-fuzz-" + std::to_string(getpid()));
    Folder() { Log::SetQuiet(true); }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Folder folder;
    if (size == 0) return 0;
    std::error_code ec;
    // Removes the previous input's file, which may have another name, so that each result depends
    // on the current input alone.
    fs::remove_all(folder.root, ec);
    // There are 11 names, so a first byte of 13 picks index 2, materials.json.
    const fs::path file = folder.root / kFiles[data[0] % std::size(kFiles)];
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // Import reads them. A one-byte input gives an empty file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    SqliteDatabase db(":memory:", true);
    DatabaseSchema::Create(db);
    CatalogueImporter::Summary summary;
    std::string error;
    if (!CatalogueImporter::Import(db, folder.root.string(), summary, error)) Check(!error.empty());
    return 0;
}
