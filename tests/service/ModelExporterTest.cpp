#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "service/ModelExporter.h"

namespace {

// A stand-in exporter: a shell script given the exporter's arguments.
class ModelExporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() /
               ("skarvo-exporter-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    ModelExporter::Options Script(const std::string& body) {
        const std::string path = (_dir / "exporter.sh").string();
        std::ofstream(path) << "#!/bin/sh\n"
                               "for a; do out=\"$a\"; done\n"  // --export-model FILE comes last
                            << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        ModelExporter::Options o;
        o.program = path;
        o.contentDir = "/content";
        o.timeoutSeconds = 2;
        o.maxBytes = 1024;
        return o;
    }

    std::filesystem::path _dir;
};

TEST_F(ModelExporterTest, RunsTheProgramWithTheFixedArguments) {
    // The model holds the arguments after the program and the scene the exporter was handed.
    ModelExporter exporter(Script(
        "dir=$(dirname \"$out\"); echo \"$@\" | sed \"s#$dir#DIR#g\" > \"$out\"; cat \"$dir/scene.json\" >> \"$out\"; "
        "test \"$HOME\" = \"$dir\" || echo \"home $HOME\" >> \"$out\""));
    std::string glb, error;
    ASSERT_TRUE(exporter.Build("{\"scene\": 1}; rm -rf /", glb, error)) << error;
    EXPECT_EQ(glb,
              "--content /content --demo-room --scene-file DIR/scene.json --export-model DIR/model.glb\n"
              "{\"scene\": 1}; rm -rf /");
}

TEST_F(ModelExporterTest, RefusesFailedSlowAndLargeBuilds) {
    struct Case {
        const char* script;
        const char* reason;
    } cases[] = {
        {"echo 'skarvo: model failed: the room holds no furniture' >&2; exit 1",
         "the exporter failed: skarvo: model failed: the room holds no furniture"},
        {"exit 0", "the exporter wrote no model"},
        {"exec sleep 30", "the exporter took longer than 2 s"},
        {"head -c 4096 /dev/zero > \"$out\"", "the model is larger than 1024 bytes"},
    };
    for (const Case& c : cases) {
        ModelExporter exporter(Script(c.script));
        std::string glb, error;
        EXPECT_FALSE(exporter.Build("{}", glb, error)) << c.script;
        EXPECT_EQ(error, c.reason) << c.script;
    }
    ModelExporter missing(ModelExporter::Options{(_dir / "none").string(), "", 2, 1024});
    std::string glb, error;
    EXPECT_FALSE(missing.Build("{}", glb, error));
    EXPECT_EQ(error, "cannot run " + (_dir / "none").string());
}

}  // namespace
