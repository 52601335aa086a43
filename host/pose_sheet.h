// --pose-sheet: draws chosen animation frames of a hand model side by side
// into one image, to look at poses without running the crowd.
#pragma once

#include <string>
#include <vector>

struct PoseSheetOptions {
    std::string file;         // the image to write
    std::vector<int> frames;  // animation frames to show; empty means the mode's own choice
    int width = 0, height = 0;  // 0 means the mode's default size
};

// Returns the process exit status.
int RunPoseSheet(const PoseSheetOptions& options);
