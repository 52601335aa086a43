// The pose sheet tool: it must pose the embedded hand differently per frame
// and write one image of the asked size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/png_file.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(PoseSheetTest, PointingAndFistDifferInBothViews)
{
    TempFolder folder;
    const std::string file = folder.path + "/poses.png";
    // Frame 2 points with the index finger; frame 52 is a fist.
    ASSERT_EQ(RunProgram({KB_POSE_SHEET_PATH, file, "--frames", "2,52", "--size", "160x160"}).status, 0);

    PngImage image;
    ASSERT_TRUE(ReadPng(file, &image));
    ASSERT_EQ(image.width, 160);
    ASSERT_EQ(image.height, 160);
    // The hand covers the pixels that differ from its cell's corner.
    for (int row = 0; row < 2; ++row) {
        int handPixels[2] = {};
        for (int column = 0; column < 2; ++column) {
            const uint8_t* corner = &image.rgba[size_t(row * 80 * 160 + column * 80) * 4];
            for (int y = row * 80; y < (row + 1) * 80; ++y) {
                for (int x = column * 80; x < (column + 1) * 80; ++x) {
                    const uint8_t* p = &image.rgba[size_t(y * 160 + x) * 4];
                    if (p[0] != corner[0] || p[1] != corner[1] || p[2] != corner[2])
                        ++handPixels[column];
                }
            }
        }
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_GT(handPixels[0], 100);
        EXPECT_GT(handPixels[1], 100);
        // A pointing finger covers more of the picture than a fist.
        EXPECT_GT(handPixels[0], handPixels[1]);
    }
}

struct BadSheet {
    std::vector<std::string> arguments;  // after the file
    std::string named;                   // what the message must mention
};

TEST(PoseSheetTest, RefusesWhatItCannotDrawWithAMessage)
{
    TempFolder folder;
    std::string many = "0";
    for (int frame = 1; frame < 4000; ++frame)
        many += "," + std::to_string(frame % 90);
    const BadSheet cases[] = {
        {{"--frames", "2,,5"}, "--frames"}, {{"--size", "64"}, "--size"}, {{"--frames", many}, "too many"},
        {{"--frames", "2,91"}, "frame 91"}, {{}, "no output file"},
    };
    for (const BadSheet& bad : cases) {
        std::vector<std::string> arguments = {KB_POSE_SHEET_PATH};
        if (!bad.arguments.empty())
            arguments.push_back(folder.path + "/poses.png");
        arguments.insert(arguments.end(), bad.arguments.begin(), bad.arguments.end());
        const ProgramRun run = RunProgram(arguments);
        EXPECT_EQ(run.status, 2) << bad.named;
        EXPECT_NE(run.err.find(bad.named), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path + "/poses.png"));
    }
}

}  // namespace
