#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Checks the sources against the layer list the build writes (layers.txt:
// the libraries in dependency order, their sources and the project libraries
// they link). A library may include headers of, and link, only itself and the
// libraries listed before it. A header belongs to the library that compiles
// the source of the same name beside it, else to the library that compiles
// most of its folder; files of no library (tests, programs) are not checked.
class LayerCheck {
public:
    // False with `error` on a line it cannot read.
    bool Load(const std::string& listText, std::string& error);

    // One line per problem, empty when everything points downwards.
    std::vector<std::string> CheckLinks() const;
    // Sources and headers of every library folder; quoted includes resolve
    // beside the file first, then from `root`.
    std::vector<std::string> CheckIncludes(const std::filesystem::path& root) const;

    size_t layerCount() const { return _layers.size(); }

private:
    int LayerOf(const std::filesystem::path& file) const;  // -1: no library's
    std::vector<std::string> CheckFile(const std::filesystem::path& root, const std::filesystem::path& file,
                                       int layer) const;

    std::vector<std::string> _layers;
    std::map<std::string, int> _index;
    std::map<std::filesystem::path, int> _sources;
    std::map<std::filesystem::path, int> _folders;
    std::vector<std::pair<int, std::string>> _links;
};
