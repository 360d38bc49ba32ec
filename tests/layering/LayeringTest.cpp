/*
 * Runs LayerCheck on the project's own layer list and source tree, then on a small tree written to
 * disk and on lists it must refuse. The project tests load layers.txt through one helper and print
 * the problems found as the failure text. The fixture test pins down the exact messages, so it
 * fails both when an upward reference is missed and when an allowed one is reported.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LayerCheck.h"

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened gives an empty text, not a failure.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// The folders come first because a stream does not create them. The temporary stream closes at the
// end of its statement, so the text is on disk before the check reads it.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

LayerCheck ProjectLayers() {
    LayerCheck check;
    std::string error;
    std::string list = ReadFile(fs::path(SKARVO_BINARY_DIR) / "layers.txt");
    // An ASSERT needs a function returning void, so this helper can only record the failure and go
    // on.
    EXPECT_TRUE(check.Load(list, error)) << error;
    return check;
}
}  // namespace

TEST(LayeringTest, ProjectLibrariesLinkOnlyEarlierLayers) {
    LayerCheck check = ProjectLayers();
    // An empty list loads without error and would leave nothing to check, so the test would pass
    // on a missing layers.txt without this count.
    ASSERT_GT(check.layerCount(), 10u);
    auto problems = check.CheckLinks();
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(LayeringTest, ProjectSourcesIncludeOnlyEarlierLayers) {
    LayerCheck check = ProjectLayers();
    ASSERT_GT(check.layerCount(), 10u);
    auto problems = check.CheckIncludes(SKARVO_SOURCE_DIR);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// A small tree: low/ below high/, one upward include and one upward link
// among allowed ones (downward, within a layer, beside the file, a header
// that only its folder places).
TEST(LayeringTest, ReportsUpwardIncludesAndLinksOnly) {
    fs::path root = fs::path(std::getenv("HOME")) / "layering-fixture";  // the run's own home
    WriteFile(root / "low/A.h", "#pragma once\n#include \"low/Plain.h\"\n");
    // The upward include is on the fourth line: the angle include and the blank line report
    // nothing but still count.
    WriteFile(root / "low/A.cpp", "#include \"A.h\"\n#include <vector>\n\n#include \"high/B.h\"\n");
    WriteFile(root / "low/Plain.h", "#pragma once\n");
    WriteFile(root / "high/B.h", "#pragma once\n#include \"low/A.h\"\n");
    WriteFile(root / "high/B.cpp", "#include \"high/B.h\"\n#include \"Other.h\"\n");
    WriteFile(root / "high/Other.h", "#pragma once\n  #  include \"low/Plain.h\"\n");
    // "elsewhere" has no layer line, so linking it is no problem.
    std::string list = "layer low\nlayer high\n"
                       "source low " + (root / "low/A.cpp").string() + "\n"
                       "source high " + (root / "high/B.cpp").string() + "\n"
                       "link high low\nlink low high\nlink low elsewhere\n";
    LayerCheck check;
    std::string error;
    ASSERT_TRUE(check.Load(list, error)) << error;

    EXPECT_EQ(check.CheckIncludes(root),
              std::vector<std::string>{"low/A.cpp:4: low includes high/B.h of high, a later layer"});
    EXPECT_EQ(check.CheckLinks(), std::vector<std::string>{"low links high, a later layer"});
}

TEST(LayeringTest, RefusesAnUnreadableList) {
    const char* lists[] = {
        "layer a\nsource b /x.cpp\n",  // unknown layer
        "layer a\nlayer a\n",          // listed twice
        "layer a\nsauce a /x.cpp\n",   // unknown kind
        "layer a\nlink a\n",           // missing library
    };
    for (const char* list : lists) {
        LayerCheck check;
        std::string error;
        EXPECT_FALSE(check.Load(list, error)) << list;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}
