// A contact sheet: a grid of up to 12 frames of a run, scaled down no more
// than needed for a cell about 320 pixels wide, so that a throw can be made
// out. The frames are the moments of the run's story, taken from the game's
// own events: a pair pointing at each other as they meet, shaking, revealing
// their throws, the winner growing and the loser shrinking. A run whose
// events give too few moments is filled up with frames spread evenly over
// it. Gutters part the cells, and each has its time in the run beneath it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "contract/host_channel.h"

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

inline constexpr int SHEET_MAX_CELLS = 12;
inline constexpr int SHEET_COLUMNS = 4;
// A cell is the frame shrunk by a whole factor to at most this width.
inline constexpr int SHEET_CELL_MAX_WIDTH = 320;
// When the first of the evenly spread frames is, at the latest: the hands
// of a new run grow in from nothing, and most are seen by then.
inline constexpr double SHEET_FIRST_SECONDS = 2.0;

// The moments of a pair's game, in seconds from the event that marks them.
// Pointing is seen on the approach, just before the pair meets and shakes.
inline constexpr double POINTING_BEFORE_SHAKE = 0.5;
inline constexpr double SHAKE_AFTER_START = 1.0;
inline constexpr double REVEAL_AFTER_EVENT = 0.3;
inline constexpr double WIN_AFTER_EVENT = 0.8;
inline constexpr double SHRINK_AFTER_LOSS = 1.3;

// The camera's vertical field of view, which the hosts all set, in degrees.
inline constexpr double SHEET_VIEW_DEGREES = 60.0;
// A pair is well in view when the point between its hands lies this far
// from the picture's centre at most, as a share of the way to its edges.
inline constexpr double SHEET_IN_VIEW = 0.75;

// Follows one pair's game at a time through the game's events and names
// the frames that show it. The pair is the one the camera follows, when it
// follows a hand; in the overview it is the first pair to shake well in
// view, and once its game is decided, the next such pair after that.
class SheetStory {
public:
    // aspect: the frames' width over their height.
    SheetStory(double fps, double aspect);
    // An event reported during the update of frame `frame`.
    void See(const GameEvent& event, int frame);
    // The frames of the moments seen so far, in the order they were named:
    // a moment may lie before the frame of the event that named it.
    const std::vector<int>& Moments() const { return moments; }

private:
    void Name(int frame, double secondsLater);
    bool InPair(const GameEvent& event) const;
    bool InView(int first, int second) const;
    double fps, aspect;
    // Where the hands were and where the camera looked, at the end of the
    // frame before; the camera's eye, the point looked at and up.
    std::vector<std::array<float, 3>> positions;
    std::array<std::array<float, 3>, 3> camera{};
    bool cameraKnown = false;
    int followed = -1;  // the slot the camera follows, or -1 in the overview
    int hand = -1, partner = -1;
    bool shaken = false;    // the pair has shaken since it was chosen
    int decidedAt = -1;     // the frame after which the next pair may be chosen, in the overview
    std::vector<int> tied;  // the slots of pairs that tied and shake again, until their game goes on
    std::vector<int> moments;
};

// The frames a sheet of `cells` cells shows, in order: the moments (sorted,
// each once), spread evenly over them when there are more than cells; when
// there are fewer, the even frames farthest from those already chosen fill
// the sheet up.
std::vector<int> ChooseSheetFrames(std::vector<int> moments, const std::vector<int>& evenFrames, int cells);

// Up to `count` frames spread evenly over a run of frameCount frames at
// fps, each once: from SHEET_FIRST_SECONDS (a short run: a quarter of the
// way in) to the last.
std::vector<int> EvenSheetFrames(int frameCount, double fps, int count);

// Collects the frames a sheet may show while a run goes on, each shrunk
// into a cell, and makes the sheet at the end. It keeps the last
// POINTING_BEFORE_SHAKE seconds of cells, so that a moment before the
// event that names it can still be taken.
class SheetBuilder {
public:
    // Throws std::bad_alloc when a sheet of such frames does not fit in memory.
    SheetBuilder(int frameCount, int frameWidth, int frameHeight, double fps);
    void See(const GameEvent& event) { story.See(event, nextFrame); }
    // The run's next frame, RGBA, top row first.
    void AddFrame(const uint8_t* rgbaTopDown);
    // The sheet of the frames added so far; empty when there were none. The
    // last frame added is among the even ones, so a run stopped before it
    // reached them still has a sheet.
    ContactSheet Finish();

private:
    void TakeMoments();
    std::vector<uint8_t> Shrink(const uint8_t* rgbaTopDown) const;
    ContactSheet layout;
    SheetStory story;
    std::vector<int> evenFrames;
    size_t momentsSeen = 0;  // of the story's moments, those looked at
    // A long run names more moments than are worth keeping: past a bound,
    // every other one kept is let go and only every stride-th one is
    // looked for from then on, so that what is kept stays spread evenly.
    int stride = 1;
    std::vector<int> wanted;                           // moments still to come
    std::vector<int> takenMoments;                     // moments whose cells are kept
    std::map<int, std::vector<uint8_t>> recent, kept;  // cells by frame
    int recentCount = 0;                               // how many recent cells to keep
    int nextFrame = 0;
};
