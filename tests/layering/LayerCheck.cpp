/*
 * Turns a text list of layers, sources and links into lookup tables, then reports links and quoted
 * includes that point from an earlier layer to a later one. Load has to run first, since both
 * checks read nothing but the tables it fills. A layer's number is its position in the list, so
 * "later" is simply a larger number. CheckIncludes walks the folders the sources came from, gives
 * a code file its layer through LayerOf and passes it to CheckFile, which ranks the included file
 * with the same LayerOf.
 */
#include "LayerCheck.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// The quoted name of an #include line, or empty.
std::string QuotedInclude(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    // Blanks may stand between the # and the word, so "#  include" counts too.
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    size_t open = line.find_first_not_of(" \t", i + 7);
    if (open == std::string::npos || line[open] != '"') return "";
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return "";
    return line.substr(open + 1, close - open - 1);
}

bool IsCode(const fs::path& file) {
    return file.extension() == ".h" || file.extension() == ".cpp";
}
}  // namespace

bool LayerCheck::Load(const std::string& listText, std::string& error) {
    std::istringstream in(listText);
    std::string line;
    std::map<fs::path, std::map<int, int>> perFolder;  // folder -> layer -> sources
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string kind, name, rest;
        words >> kind >> name;
        std::getline(words >> std::ws, rest);
        // A repeated name fails this test and ends in the error below. Source and link lines look
        // their layer up at once, so the layer line must come before them.
        if (kind == "layer" && !name.empty() && rest.empty() && !_index.count(name)) {
            _index[name] = static_cast<int>(_layers.size());
            _layers.push_back(name);
            continue;
        }
        auto layer = _index.find(name);
        if ((kind == "source" || kind == "link") && layer != _index.end() && !rest.empty()) {
            if (kind == "link") {
                // The library stays a name here because its own layer line may follow later;
                // CheckLinks looks it up once the list is complete.
                _links.emplace_back(layer->second, rest);
            } else {
                // LayerOf finds paths by their spelling, so they are stored in the same normal
                // form the checks use.
                fs::path source = fs::path(rest).lexically_normal();
                _sources[source] = layer->second;
                ++perFolder[source.parent_path()][layer->second];
            }
            continue;
        }
        error = "layer list line " + std::to_string(number) + " unreadable: " + line;
        return false;
    }
    for (const auto& [folder, counts] : perFolder) {
        // The map runs from low to high layers and only a larger count replaces the best: counts
        // of 2 for layer 0, 2 for layer 3 and 3 for layer 5 pick 0, 0, then 5.
        int best = -1;
        for (const auto& [layer, count] : counts)  // ties go to the lower layer
            if (best < 0 || count > counts.at(best)) best = layer;
        _folders[folder] = best;
    }
    return true;
}

std::vector<std::string> LayerCheck::CheckLinks() const {
    std::vector<std::string> problems;
    for (const auto& [layer, lib] : _links) {
        auto target = _index.find(lib);
        if (target == _index.end() || target->second <= layer) continue;
        problems.push_back(_layers[layer] + " links " + lib + ", a later layer");
    }
    return problems;
}

int LayerCheck::LayerOf(const fs::path& file) const {
    if (auto s = _sources.find(file); s != _sources.end()) return s->second;
    if (file.extension() == ".h") {
        fs::path source = file;
        source.replace_extension(".cpp");
        if (auto s = _sources.find(source); s != _sources.end()) return s->second;
    }
    auto folder = _folders.find(file.parent_path());
    return folder == _folders.end() ? -1 : folder->second;
}

std::vector<std::string> LayerCheck::CheckIncludes(const fs::path& root) const {
    std::vector<std::string> problems;
    for (const auto& [folder, unused] : _folders) {
        // With an error code a folder that cannot be opened yields no entries instead of throwing.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            fs::path file = entry.path().lexically_normal();
            if (!entry.is_regular_file() || !IsCode(file)) continue;
            int layer = LayerOf(file);
            if (layer < 0) continue;
            for (std::string& p : CheckFile(root, file, layer))
                problems.push_back(std::move(p));
        }
    }
    return problems;
}

std::vector<std::string> LayerCheck::CheckFile(const fs::path& root, const fs::path& file, int layer) const {
    std::vector<std::string> problems;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string name = QuotedInclude(line);
        if (name.empty()) continue;
        fs::path target = (file.parent_path() / name).lexically_normal();
        if (!fs::exists(target)) target = (root / name).lexically_normal();
        int to = LayerOf(target);
        // This also passes over files of no library, whose -1 is below every layer number.
        if (to <= layer) continue;
        problems.push_back(file.lexically_relative(root).string() + ":" + std::to_string(number) + ": " +
                           _layers[layer] + " includes " + name + " of " + _layers[to] + ", a later layer");
    }
    return problems;
}
