// A contact sheet: a grid of up to 16 frames of a run, chosen evenly from
// first to last and scaled down, to see a whole run at a glance.
#pragma once

#include <cstdint>
#include <vector>

struct ContactSheet {
    int frameWidth = 0, frameHeight = 0;
    int cellWidth = 0, cellHeight = 0;  // a frame scaled down
    int columns = 0, rows = 0;
    std::vector<int> frames;    // the frame indices shown, in grid order
    std::vector<uint8_t> rgba;  // the sheet, top row first
    int Width() const { return columns * cellWidth; }
    int Height() const { return rows * cellHeight; }
};

// Chooses the frames of a run of frameCount frames of the given size and
// lays out an empty (black) sheet for them.
ContactSheet PlanContactSheet(int frameCount, int frameWidth, int frameHeight);
// Scales the frame into its cell when the sheet shows it; otherwise does nothing.
void AddToContactSheet(ContactSheet* sheet, int frameIndex, const uint8_t* rgbaTopDown);
