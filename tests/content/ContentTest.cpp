#include <gtest/gtest.h>

#include "core/ContentChecker.h"
#include "platform/scene/World.h"

namespace {

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines) s += l + "\n";
    return s;
}

// Every authored file under content/ loads and every product template can be dragged.
TEST(ContentTest, AuthoredContentPassesTheChecker) {
    World world(SKARVO_SOURCE_DIR "/content");
    StandardConfigurator::ContentChecker checker(world);
    auto problems = checker.Check();
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// The checker itself catches the faults it exists for.
TEST(ContentTest, CheckerReportsBrokenFiles) {
    World world(SKARVO_SOURCE_DIR "/tests/core/content");
    StandardConfigurator::ContentChecker checker(world);
    auto problems = checker.Check();
    std::string all = Join(problems);
    for (const char* expected : {"unknown component type 'FluxCapacitor'", "unknown field 'rnage'",
                                 "dangling reference '#nowhere'", "malformed JSON",
                                 "bad/no_draggable.json: the product template has no draggable"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    EXPECT_GT(checker.filesChecked(), 5);
}

}  // namespace
