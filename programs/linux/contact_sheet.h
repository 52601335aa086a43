// A contact sheet: a grid of up to 16 frames of a run, scaled down, to see a
// whole run at a glance. The cells start once the first hands have grown in
// (a run's first frames are nearly black) and go evenly to the last frame;
// gutters part them, and each has its time in the run beneath it.
#pragma once

#include <cstdint>
#include <vector>

struct ContactSheet {
    int frameWidth = 0, frameHeight = 0;
    double fps = 0.0;                   // frames a second of the run, for the captions
    int cellWidth = 0, cellHeight = 0;  // a frame scaled down
    int captionHeight = 0;              // the strip under each cell that holds its time
    int gutter = 0;                     // between the cells, and round them
    int columns = 0, rows = 0;
    std::vector<int> frames;    // the frame indices shown, in grid order
    std::vector<uint8_t> rgba;  // the sheet, top row first
    int Width() const { return columns * cellWidth + (columns + 1) * gutter; }
    int Height() const { return rows * (cellHeight + captionHeight) + (rows + 1) * gutter; }
    // The top-left corner of the cell in grid place `cell`.
    int CellLeft(int cell) const { return gutter + (cell % columns) * (cellWidth + gutter); }
    int CellTop(int cell) const { return gutter + (cell / columns) * (cellHeight + captionHeight + gutter); }
};

// When the sheet's first cell is, at the latest: the hands of a new run grow
// in from nothing, and most are seen by then.
inline constexpr double SHEET_FIRST_SECONDS = 2.0;

// Chooses the frames of a run of frameCount frames of the given size, made
// at fps frames a second, and lays out an empty sheet for them. Throws
// std::bad_alloc when the sheet does not fit in memory.
ContactSheet PlanContactSheet(int frameCount, int frameWidth, int frameHeight, double fps);
// Scales the frame into its cell and writes its time beneath, when the
// sheet shows it; otherwise does nothing.
void AddToContactSheet(ContactSheet* sheet, int frameIndex, const uint8_t* rgbaTopDown);
