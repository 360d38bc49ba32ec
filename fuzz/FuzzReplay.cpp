// Runs a fuzz target once over every file of the folders given (its seeds
// and the crashers kept as regression inputs), so the normal test run
// replays them without libFuzzer. Each "--reaches=NAME" names a reader that
// the inputs must enter (its ReachProbe count); the replay fails when one
// is never entered, as a target stopped by a guard would be.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/ReachProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    const std::string reachesFlag = "--reaches=";
    std::vector<std::string> readers;
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(reachesFlag, 0) == 0) {
            readers.push_back(arg.substr(reachesFlag.size()));
            continue;
        }
        std::error_code ec;
        for (auto& entry : std::filesystem::directory_iterator(arg, ec)) {
            if (!entry.is_regular_file() || entry.path().filename().string().front() == '.') continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    int missed = 0;
    for (const std::string& reader : readers) {
        const size_t count = ReachProbe::Count(reader);
        std::printf("%s entered %zu times\n", reader.c_str(), count);
        if (count == 0) ++missed;
    }
    return missed == 0 ? 0 : 1;
}
