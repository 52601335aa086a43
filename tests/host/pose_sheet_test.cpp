// The pose sheet, run as the host program: it must pose the embedded hand
// differently per frame and write one image of the asked size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/png_file.h"
#include "support/temp_folder.h"

namespace {

TEST(PoseSheetTest, PointingAndFistDifferInBothViews)
{
    TempFolder folder;
    const std::string file = folder.path + "/poses.png";
    // Frame 2 points with the index finger; frame 52 is a fist.
    const std::string command =
        std::string("'") + KB_KNUCKLEBRAWL_HOST_PATH + "' --pose-sheet '" + file + "' --frames 2,52 --size 160x160";
    ASSERT_EQ(std::system(command.c_str()), 0);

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
                    if (p[0] != corner[0] || p[1] != corner[1] || p[2] != corner[2]) ++handPixels[column];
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

}  // namespace
