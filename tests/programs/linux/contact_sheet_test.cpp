// The contact sheet's choice of frames: the moments of one pair's game at a
// time, named from the game's events, and the even frames that fill a sheet
// the events leave short.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "programs/linux/contact_sheet.h"

namespace {

GameEvent Event(GameEventKind kind, int hand, int other, int handValue = 0, int otherValue = 0)
{
    GameEvent event;
    event.kind = kind;
    event.hand = hand;
    event.other = other;
    event.handValue = handValue;
    event.otherValue = otherValue;
    return event;
}

struct Seen {
    int frame;
    GameEvent event;
};

std::vector<int> MomentsOf(const std::vector<Seen>& events)
{
    SheetStory story(10.0, 4.0 / 3.0);
    for (const Seen& seen : events)
        story.See(seen.event, seen.frame);
    return story.Moments();
}

constexpr GameEventKind SHAKE = GameEventKind::Shake, REVEAL = GameEventKind::Reveal, WIN = GameEventKind::Win,
                        LOSS = GameEventKind::Loss, PAIR = GameEventKind::Pair, CAMERA = GameEventKind::CameraMode;

// At 10 frames a second: pointing 5 frames before the shake, the shake 10
// after it, the throws 3 after the reveal, the winner 8 after the win and
// the loser 13 after the loss.
TEST(SheetStory, FollowsTheFirstPairToShakeThroughItsGameInTheOverview)
{
    const std::vector<int> moments = MomentsOf({
        {50, Event(SHAKE, 3, 4)},
        {55, Event(SHAKE, 1, 2)},         // another pair: not followed
        {70, Event(REVEAL, 3, 4, 1, 1)},  // a tie
        {70, Event(SHAKE, 3, 4)},         // shaking again: no pointing
        {80, Event(REVEAL, 1, 2, 0, 2)},  // the other pair's game is not told
        {80, Event(WIN, 1, 2)},
        {80, Event(LOSS, 2, 1)},
        {90, Event(REVEAL, 4, 3, 0, 2)},
        {90, Event(WIN, 4, 3)},
        {90, Event(LOSS, 3, 4)},
        {92, Event(SHAKE, 1, 5)},  // the next pair to shake once the game is decided
        {100, Event(REVEAL, 1, 5, 2, 0)},
        {100, Event(WIN, 5, 1)},
        {100, Event(LOSS, 1, 5)},
    });
    EXPECT_EQ(moments, (std::vector<int>{45, 60, 73, 80, 93, 98, 103, 87, 102, 103, 108, 113}));
}

TEST(SheetStory, APairThatTiedIsNotTakenUpMidGame)
{
    const std::vector<int> moments = MomentsOf({
        {40, Event(SHAKE, 3, 4)},
        {40, Event(SHAKE, 6, 7)},
        {50, Event(REVEAL, 6, 7, 1, 1)},
        {50, Event(SHAKE, 6, 7)},
        {60, Event(REVEAL, 3, 4, 0, 1)},
        {60, Event(WIN, 4, 3)},
        {60, Event(LOSS, 3, 4)},
        {61, Event(SHAKE, 6, 7)},  // still at its game after the tie
        {65, Event(SHAKE, 8, 9)},
    });
    EXPECT_EQ(moments, (std::vector<int>{35, 50, 63, 68, 73, 60, 75}));
}

GameEvent HandAt(int slot, float x, float y, float z)
{
    GameEvent event = Event(GameEventKind::HandView, slot, -1);
    event.vectors[0][0] = x;
    event.vectors[0][1] = y;
    event.vectors[0][2] = z;
    return event;
}

GameEvent CameraAt(float eyeX, float eyeY, float eyeZ)
{
    GameEvent event = Event(GameEventKind::FrameDone, -1, -1);
    event.vectors[0][0] = eyeX;
    event.vectors[0][1] = eyeY;
    event.vectors[0][2] = eyeZ;
    event.vectors[2][1] = 1.0f;  // looking at the origin, y up
    return event;
}

// In the overview a pair is taken up only when the point between its hands
// is well in view: 10 units from the camera the picture's half height is
// 5.8 units, three quarters of it 4.3; three quarters of the half width
// (7.7 at an aspect of 4 : 3) 5.8.
TEST(SheetStory, TakesUpOnlyAPairWellInView)
{
    const struct {
        const char* name;
        GameEvent camera;
        float x, y, z;  // where the first pair's hands stand, side by side
        bool inView;
    } cases[] = {
        {"at the centre", CameraAt(0, 0, 10), 0.0f, 0.0f, 0.0f, true},
        {"to the right, within", CameraAt(0, 0, 10), 5.5f, 0.0f, 0.0f, true},
        {"to the right, near the edge", CameraAt(0, 0, 10), 6.2f, 0.0f, 0.0f, false},
        {"above, near the edge", CameraAt(0, 0, 10), 0.0f, 4.6f, 0.0f, false},
        {"behind the camera", CameraAt(0, 0, 10), 0.0f, 0.0f, 20.0f, false},
        {"looking along x, off to the side", CameraAt(10, 0, 0), 0.0f, 0.0f, -6.2f, false},
        {"looking along x, ahead", CameraAt(10, 0, 0), -5.0f, 1.0f, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> moments = MomentsOf({
            {39, HandAt(1, c.x - 0.5f, c.y, c.z)},
            {39, HandAt(2, c.x + 0.5f, c.y, c.z)},
            {39, HandAt(3, 0.0f, 0.0f, 0.0f)},
            {39, HandAt(4, 1.0f, 0.0f, 0.0f)},
            {39, c.camera},
            {40, Event(SHAKE, 1, 2)},
            {45, Event(SHAKE, 3, 4)},
        });
        EXPECT_EQ(moments, (c.inView ? std::vector<int>{35, 50} : std::vector<int>{40, 55}));
    }
}

// While the camera follows a hand, its pair is the story, from its pairing;
// back in the overview the first pair to shake is again.
TEST(SheetStory, FollowsThePairOfTheHandTheCameraFollows)
{
    const std::vector<int> moments = MomentsOf({
        {10, Event(CAMERA, 7, -1, 1)},
        {12, Event(SHAKE, 1, 2)},
        {20, Event(PAIR, 8, 7)},
        {40, Event(SHAKE, 7, 8)},
        {60, Event(REVEAL, 8, 7, 2, 1)},
        {60, Event(WIN, 7, 8)},
        {60, Event(LOSS, 8, 7)},
        {61, Event(PAIR, 7, 9)},
        {70, Event(SHAKE, 9, 7)},
        {72, Event(CAMERA, 3, -1, 0)},
        {75, Event(SHAKE, 4, 5)},
    });
    EXPECT_EQ(moments, (std::vector<int>{35, 50, 63, 68, 73, 65, 80, 70, 85}));

    // A followed hand that loses hands the story to its winner.
    const std::vector<int> afterLoss = MomentsOf({
        {10, Event(CAMERA, 8, -1, 1)},
        {20, Event(PAIR, 8, 7)},
        {40, Event(SHAKE, 7, 8)},
        {60, Event(REVEAL, 8, 7, 2, 1)},
        {60, Event(WIN, 7, 8)},
        {60, Event(LOSS, 8, 7)},
        {61, Event(PAIR, 7, 9)},
        {61, Event(PAIR, 8, 3)},  // the slot's newcomer is not followed
        {70, Event(SHAKE, 9, 7)},
        {72, Event(SHAKE, 8, 3)},
    });
    EXPECT_EQ(afterLoss, (std::vector<int>{35, 50, 63, 68, 73, 65, 80}));
}

TEST(ContactSheet, ChoosesTheMomentsAndFillsUpWithEvenFrames)
{
    const std::vector<int> even = {20, 30, 40, 50, 60, 70};
    const struct {
        const char* name;
        std::vector<int> moments;
        int cells;
        std::vector<int> chosen;
    } cases[] = {
        {"no moments: the even frames", {}, 6, {20, 30, 40, 50, 60, 70}},
        {"moments sorted, each once", {45, 12, 45}, 2, {12, 45}},
        {"filled up farthest from the moments first", {44, 46}, 4, {20, 44, 46, 70}},
        {"an even frame that is a moment counts once", {30}, 3, {30, 50, 70}},
        {"more moments than cells: spread evenly", {1, 2, 3, 4, 5, 6, 7}, 3, {1, 4, 7}},
        {"too few of either", {5}, 12, {5, 20, 30, 40, 50, 60, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> expected = c.chosen;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ChooseSheetFrames(c.moments, even, c.cells), expected);
    }
}

TEST(ContactSheet, EvenFramesStartOnceTheHandsHaveGrownIn)
{
    EXPECT_EQ(EvenSheetFrames(360, 30.0, 12),
              (std::vector<int>{60, 87, 114, 141, 168, 195, 223, 250, 277, 304, 331, 359}));
    EXPECT_EQ(EvenSheetFrames(12, 10.0, 12), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(EvenSheetFrames(1, 30.0, 12), (std::vector<int>{0}));
}

// Frames of 4 × 3 pixels (cells the same) that carry their own index, so
// that each cell of the sheet tells which frame it shows.
std::vector<int> FramesOnSheet(SheetBuilder* builder, int frameCount, const std::vector<Seen>& events)
{
    size_t next = 0;
    for (int frame = 0; frame < frameCount; ++frame) {
        for (; next < events.size() && events[next].frame == frame; ++next)
            builder->See(events[next].event);
        std::vector<uint8_t> pixels(4 * 3 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = uint8_t(frame % 256);
            pixels[i + 1] = uint8_t(frame / 256);
        }
        builder->AddFrame(pixels.data());
    }
    const ContactSheet sheet = builder->Finish();
    std::vector<int> shown;
    for (size_t cell = 0; cell < sheet.frames.size(); ++cell) {
        const uint8_t* pixel =
            &sheet.rgba[(size_t(sheet.CellTop(int(cell))) * size_t(sheet.Width()) + size_t(sheet.CellLeft(int(cell)))) *
                        4];
        shown.push_back(pixel[0] + 256 * pixel[1]);
        EXPECT_EQ(shown.back(), sheet.frames[cell]) << "cell " << cell;
    }
    return shown;
}

// The pointing before a shake is taken from the frames already drawn, the
// moments after an event from those still to come, and the even frames
// fill the rest; a moment beyond the run's end is not looked for.
TEST(ContactSheet, CellsShowTheFramesOfTheMoments)
{
    SheetBuilder builder(100, 4, 3, 10.0);
    const std::vector<int> shown = FramesOnSheet(&builder, 100,
                                                 {
                                                     {40, Event(SHAKE, 1, 2)},
                                                     {60, Event(REVEAL, 1, 2, 0, 1)},
                                                     {60, Event(WIN, 2, 1)},
                                                     {95, Event(LOSS, 1, 2)},
                                                 });
    // Moments 35, 50, 63 and 68 (the loser's, at 108, lies past the end),
    // then those of the even frames 20, 27, 34 ... 99 farthest from them.
    EXPECT_EQ(shown, (std::vector<int>{20, 27, 35, 41, 50, 55, 63, 68, 77, 84, 91, 99}));
}

// A run stopped before its first even frame shows the last frame it drew,
// with the moments it reached.
TEST(ContactSheet, ARunStoppedEarlyShowsItsLastFrame)
{
    SheetBuilder plain(10000, 4, 3, 10.0);
    EXPECT_EQ(FramesOnSheet(&plain, 6, {}), (std::vector<int>{5}));
    SheetBuilder shaken(10000, 4, 3, 10.0);
    EXPECT_EQ(FramesOnSheet(&shaken, 9, {{7, Event(SHAKE, 1, 2)}}), (std::vector<int>{2, 8}));
}

// A long run names many more moments than a sheet shows: those kept are
// thinned as it goes, and the sheet still spans the whole run.
TEST(ContactSheet, ALongRunsSheetSpansAllOfIt)
{
    std::vector<Seen> events;
    for (int game = 0; game < 200; ++game) {
        const int start = 20 + game * 40;
        events.push_back({start, Event(SHAKE, 1, 2)});
        events.push_back({start + 20, Event(REVEAL, 1, 2, 0, 1)});
        events.push_back({start + 20, Event(WIN, 2, 1)});
        events.push_back({start + 20, Event(LOSS, 1, 2)});
    }
    SheetBuilder builder(8100, 4, 3, 10.0);
    const std::vector<int> shown = FramesOnSheet(&builder, 8100, events);
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_LT(shown.front(), 400);
    EXPECT_GT(shown.back(), 7000);
    for (int frame : shown) {
        const int sinceStart = (frame - 20 + 40 * 10) % 40;
        // At 10 frames a second: pointing -5, shake +10, reveal +23, win +28, shrink +33 from a game's start.
        EXPECT_TRUE(sinceStart == 35 || sinceStart == 10 || sinceStart == 23 || sinceStart == 28 || sinceStart == 33)
            << frame << " is no moment";
    }
}

}  // namespace
