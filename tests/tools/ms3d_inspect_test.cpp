#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/model/ms3d_builder.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs the inspector on a file.
ProgramRun Inspect(const std::string& file, bool check)
{
    std::vector<std::string> arguments = {KB_MS3D_INSPECT_PATH};
    if (check)
        arguments.push_back("--check");
    arguments.push_back(file);
    return RunProgram(arguments);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string WriteFixture(const TempFolder& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder.path + "/" + name;
    WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

TEST(Ms3dInspect, SummarisesTheEmbeddedModel)
{
    const std::string model = std::string(KB_SOURCE_DIR) + "/resources/hand.ms3d";
    const ProgramRun run = Inspect(model, false);
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* line :
         {"version: 4\n", "vertices: 629\n", "triangles: 1254\n", "materials: 1\n", "  0 Material01: mode 0",
          "animation: 24 frames per second, 90 frames, 3750 ms\n", "joints: 21\n",
          "  0 wrist: 90 rotation keys, 90 translation keys\n", "    1 thumb0: ", "      2 thumb1: ", "    20 arm: ",
          "welded vertices: 855 (per group: 855)\n", "after the last joint: 20 bytes\n", "  comment sub-version 1\n",
          "  comments: 0 on groups, 0 on materials, 0 on joints, model comment no\n"})
        EXPECT_TRUE(Contains(run.out, line)) << "missing: " << line << "\n" << run.out;
    EXPECT_FALSE(Contains(run.out, "warning"));

    const ProgramRun check = Inspect(model, true);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "");
}

TEST(Ms3dInspect, CheckGivesOneLineForEachKindOfFault)
{
    TempFolder folder;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    ms3d::File cycle = ms3d::SmallFile();
    cycle.joints[0].parent = "tip";
    ms3d::File missingParent = ms3d::SmallFile();
    missingParent.joints[1].parent = "nobody";
    ms3d::File badIndex = ms3d::SmallFile();
    badIndex.triangles[0].vertices[1] = 40;
    std::vector<uint8_t> truncated = ms3d::SmallFile().Bytes();
    truncated.resize(truncated.size() - 1);
    const Case cases[] = {
        {"truncated.ms3d", truncated, "Truncated MS3D file!"},
        {"not.ms3d", {'h', 'e', 'l', 'l', 'o'}, "Not a valid MS3D file!"},
        {"index.ms3d", badIndex.Bytes(), "Triangle vertex index out of range!"},
        {"cycle.ms3d", cycle.Bytes(), "joint 0 names a parent that is not listed before it"},
        {"missing.ms3d", missingParent.Bytes(), "joint 1 names a parent that does not exist: \"nobody\""},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFixture(folder, c.name, c.bytes);
        const ProgramRun run = Inspect(path, true);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, path + ": " + c.reason + "\n");
    }

    // Without --check a joint fault is a warning under the summary, and the
    // tree still shows every joint once.
    const ProgramRun run = Inspect(WriteFixture(folder, "cycle.ms3d", cycle.Bytes()), false);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.out,
                         "  (not reachable from a root:)\n  0 root: 2 rotation keys, 1 translation keys\n"
                         "    1 tip: 0 rotation keys, 1 translation keys\n"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "warning: joint 0 names a parent that is not listed before it")) << run.out;
}

TEST(Ms3dInspect, DecodesCommentsAfterTheJoints)
{
    TempFolder folder;
    ms3d::File file = ms3d::SmallFile();
    ms3d::Writer trailer;
    trailer.S32(1);  // sub-version
    trailer.S32(1);  // one group comment
    trailer.S32(0);  // on group 0
    trailer.S32(5);  // of five bytes
    trailer.Raw("hello", 5);
    trailer.S32(0);  // no material comments
    trailer.S32(0);  // no joint comments
    trailer.S32(1);  // a model comment
    trailer.S32(0);  // its index
    trailer.S32(2);
    trailer.Raw("hi", 2);
    trailer.Raw("\x01\x02\x03", 3);  // something further
    file.trailer = trailer.bytes;
    const ProgramRun run = Inspect(WriteFixture(folder, "comments.ms3d", file.Bytes()), false);
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(Contains(run.out,
                         "after the last joint: 46 bytes\n  comment sub-version 1\n"
                         "  comments: 1 on groups, 0 on materials, 0 on joints, model comment yes\n"
                         "  3 further bytes after the comments\n"))
        << run.out;

    // A comment longer than the file is named, not followed.
    file.trailer[12] = 0xFF;
    const ProgramRun cut = Inspect(WriteFixture(folder, "long.ms3d", file.Bytes()), false);
    EXPECT_EQ(cut.status, 0);
    EXPECT_TRUE(Contains(cut.out, "(group comments do not fit)")) << cut.out;
}

class PeerSamples : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::is_directory(folder))
            GTEST_SKIP() << "no peer samples";
    }
    const std::string folder = std::string(KB_PEER_SAMPLES_DIR) + "/ms3d";
};

TEST_F(PeerSamples, GoodFilesPassAndTheBrokenOneIsNamed)
{
    for (const char* name : {"assimp_twospheres.ms3d", "assimp_twospheres_withmats.ms3d", "psionic_jeep1.ms3d"}) {
        const ProgramRun check = Inspect(folder + "/" + name, true);
        EXPECT_EQ(check.status, 0) << name;
        const ProgramRun run = Inspect(folder + "/" + name, false);
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_TRUE(Contains(run.out, "joints: 0\n")) << name;
    }
    const ProgramRun spheres = Inspect(folder + "/assimp_twospheres.ms3d", false);
    EXPECT_TRUE(Contains(spheres.out, "groups: 2\n  0 Sphere01: 120 triangles, material -1\n")) << spheres.out;

    const std::string broken = folder + "/assimp_InvalidMaterialIndex.ms3d";
    const ProgramRun run = Inspect(broken, true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, broken + ": Group material index out of range!\n");
}

}  // namespace
