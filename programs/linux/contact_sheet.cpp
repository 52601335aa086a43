#include "programs/linux/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "kit/glyphs.h"
#include "platform/image_size.h"

namespace {

constexpr uint8_t GUTTER_GREY = 40, CAPTION_GREY = 200;
// Beyond this many kept moments for each cell, a long run's are thinned.
constexpr size_t KEPT_MOMENTS_PER_CELL = 4;

void Fill(ContactSheet* sheet, int left, int top, int width, int height, uint8_t grey)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            uint8_t* pixel = &sheet->rgba[(size_t(y) * size_t(sheet->Width()) + size_t(x)) * 4];
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = 255;
        }
}

// The frame's time in the run, in the glyphs' cells of `scale` pixels,
// left-aligned in the caption strip under the cell.
void WriteCaption(ContactSheet* sheet, int cell, int frameIndex)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", double(frameIndex) / sheet->fps);
    const int scale = std::max(1, sheet->captionHeight / (GLYPH_HEIGHT + 2));
    const int left = sheet->CellLeft(cell) + scale;
    const int top = sheet->CellTop(cell) + sheet->cellHeight + scale;
    for (size_t i = 0; i < std::strlen(text); ++i) {
        const uint8_t* glyph = FindGlyphRows(text[i]);
        const int glyphLeft = left + int(i) * GLYPH_ADVANCE * scale;
        if (!glyph || glyphLeft + GLYPH_WIDTH * scale > sheet->CellLeft(cell) + sheet->cellWidth)
            continue;
        for (int row = 0; row < GLYPH_HEIGHT; ++row)
            for (int column = 0; column < GLYPH_WIDTH; ++column)
                if (glyph[row] & (4 >> column))
                    Fill(sheet, glyphLeft + column * scale, top + row * scale, scale, scale, CAPTION_GREY);
    }
}

// The grid and cell sizes for `shown` frames; the pixels are not made.
ContactSheet LayOut(int shown, int frameWidth, int frameHeight, double fps)
{
    ContactSheet sheet;
    sheet.frameWidth = frameWidth;
    sheet.frameHeight = frameHeight;
    sheet.fps = fps;
    const int factor = std::max(1, (frameWidth + SHEET_CELL_MAX_WIDTH - 1) / SHEET_CELL_MAX_WIDTH);
    sheet.cellWidth = std::max(1, frameWidth / factor);
    sheet.cellHeight = std::max(1, frameHeight / factor);
    sheet.gutter = std::max(2, sheet.cellHeight / 30);
    sheet.captionHeight = (GLYPH_HEIGHT + 2) * std::max(1, sheet.cellHeight / 60);
    sheet.columns = std::max(1, std::min(shown, SHEET_COLUMNS));
    sheet.rows = std::max(1, (shown + sheet.columns - 1) / sheet.columns);
    return sheet;
}

}  // namespace

SheetStory::SheetStory(double framesPerSecond, double frameAspect) : fps(framesPerSecond), aspect(frameAspect) {}

bool SheetStory::InView(int first, int second) const
{
    if (!cameraKnown || first < 0 || second < 0 || size_t(std::max(first, second)) >= positions.size())
        return true;
    // The point between the hands, in the camera's frame: forward, right
    // and up, as the look-at transform places it.
    double forward[3], toPoint[3];
    const auto& [eye, lookAt, up] = camera;
    for (int i = 0; i < 3; ++i) {
        forward[i] = double(lookAt[size_t(i)]) - eye[size_t(i)];
        toPoint[i] =
            (double(positions[size_t(first)][size_t(i)]) + positions[size_t(second)][size_t(i)]) / 2.0 - eye[size_t(i)];
    }
    const auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    const auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double upward[3] = {up[0], up[1], up[2]};
    double right[3], trueUp[3];
    cross(forward, upward, right);
    cross(right, forward, trueUp);
    const double lengths[3] = {std::sqrt(dot(forward, forward)), std::sqrt(dot(right, right)),
                               std::sqrt(dot(trueUp, trueUp))};
    if (lengths[0] == 0.0 || lengths[1] == 0.0 || lengths[2] == 0.0)
        return true;
    const double depth = dot(toPoint, forward) / lengths[0];
    if (!(depth > 0.0))
        return false;
    const double halfHeight = depth * std::tan(SHEET_VIEW_DEGREES * M_PI / 360.0);
    const double x = dot(toPoint, right) / lengths[1] / (halfHeight * aspect);
    const double y = dot(toPoint, trueUp) / lengths[2] / halfHeight;
    return std::fabs(x) <= SHEET_IN_VIEW && std::fabs(y) <= SHEET_IN_VIEW;
}

void SheetStory::Name(int frame, double secondsLater)
{
    const int moment = frame + int(std::lround(secondsLater * fps));
    if (moment >= 0)
        moments.push_back(moment);
}

bool SheetStory::InPair(const GameEvent& event) const
{
    return hand >= 0 && (event.hand == hand || event.other == hand) &&
        (partner < 0 || event.hand == partner || event.other == partner);
}

void SheetStory::See(const GameEvent& event, int frame)
{
    // A pair that tied shakes again without meeting anew; any other event
    // of its but a shake ends that.
    const bool tie = event.kind == GameEventKind::Reveal && event.handValue == event.otherValue;
    if (event.kind != GameEventKind::Shake && event.kind != GameEventKind::HandView &&
        event.kind != GameEventKind::FrameDone) {
        tied.erase(std::remove_if(tied.begin(), tied.end(),
                                  [&](int slot) { return slot == event.hand || slot == event.other; }),
                   tied.end());
        if (tie)
            tied.insert(tied.end(), {event.hand, event.other});
    }
    switch (event.kind) {
    case GameEventKind::HandView:
        if (event.hand >= 0) {
            if (size_t(event.hand) >= positions.size())
                positions.resize(size_t(event.hand) + 1);
            for (size_t i = 0; i < 3; ++i)
                positions[size_t(event.hand)][i] = event.vectors[0][i];
        }
        break;
    case GameEventKind::FrameDone:
        for (size_t v = 0; v < 3; ++v)
            for (size_t i = 0; i < 3; ++i)
                camera[v][i] = event.vectors[v][i];
        cameraKnown = true;
        break;
    case GameEventKind::CameraMode:
        followed = event.handValue ? event.hand : -1;
        hand = followed;
        partner = -1;
        shaken = false;
        break;
    case GameEventKind::Pair:
        if (followed >= 0 && (event.hand == followed || event.other == followed)) {
            partner = event.hand == followed ? event.other : event.hand;
            shaken = false;
        }
        break;
    case GameEventKind::Timeout:
        if (InPair(event)) {
            hand = followed;
            partner = -1;
            shaken = false;
        }
        break;
    case GameEventKind::Shake:
        // In the overview the first pair to meet and shake well in view once
        // the last game is decided is followed; one shaking again after a
        // tie met before.
        if (followed < 0 && hand < 0 && frame > decidedAt &&
            std::find(tied.begin(), tied.end(), event.hand) == tied.end() && InView(event.hand, event.other)) {
            hand = event.hand;
            partner = event.other;
            shaken = false;
        }
        if (!InPair(event))
            break;
        partner = event.hand == hand ? event.other : event.hand;
        if (!shaken)
            Name(frame, -POINTING_BEFORE_SHAKE);
        Name(frame, SHAKE_AFTER_START);
        shaken = true;
        break;
    case GameEventKind::Reveal:
        if (InPair(event))
            Name(frame, REVEAL_AFTER_EVENT);
        break;
    case GameEventKind::Win:
        if (InPair(event))
            Name(frame, WIN_AFTER_EVENT);
        break;
    case GameEventKind::Loss:
        if (!InPair(event))
            break;
        Name(frame, SHRINK_AFTER_LOSS);
        // The camera hands the view of a loser that has shrunk away to the winner.
        if (followed == event.hand)
            followed = event.other;
        hand = followed;
        partner = -1;
        shaken = false;
        decidedAt = frame;
        break;
    default: break;
    }
}

std::vector<int> EvenSheetFrames(int frameCount, double fps, int count)
{
    std::vector<int> frames;
    count = std::min(frameCount, count);
    if (count < 1)
        return frames;
    // A short run keeps most of its frames: it starts a quarter of the way
    // in at the latest.
    const int first = std::min(int(std::lround(SHEET_FIRST_SECONDS * fps)), frameCount / 4);
    for (int i = 0; i < count; ++i)
        frames.push_back(count == 1 ? first : first + int(int64_t(i) * (frameCount - 1 - first) / (count - 1)));
    // A run with fewer frames after the first than cells shows each once.
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

std::vector<int> ChooseSheetFrames(std::vector<int> moments, const std::vector<int>& evenFrames, int cells)
{
    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    const int count = int(moments.size());
    if (cells < 1)
        return {};
    if (count >= cells) {
        std::vector<int> chosen;
        for (int i = 0; i < cells; ++i)
            chosen.push_back(moments[size_t(cells == 1 ? 0 : int64_t(i) * (count - 1) / (cells - 1))]);
        return chosen;
    }
    std::vector<int> chosen = moments;
    std::vector<int> spare;
    for (int frame : evenFrames)
        if (!std::binary_search(moments.begin(), moments.end(), frame))
            spare.push_back(frame);
    while (int(chosen.size()) < cells && !spare.empty()) {
        // The spare frame farthest from every chosen one; the earliest of equals.
        size_t best = 0;
        int64_t bestDistance = -1;
        for (size_t i = 0; i < spare.size(); ++i) {
            int64_t distance = std::numeric_limits<int64_t>::max();
            for (int frame : chosen)
                distance = std::min<int64_t>(distance, std::abs(int64_t(spare[i]) - frame));
            if (distance > bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        chosen.push_back(spare[best]);
        spare.erase(spare.begin() + std::ptrdiff_t(best));
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

SheetBuilder::SheetBuilder(int frameCount, int frameWidth, int frameHeight, double fps)
    : layout(LayOut(std::min(frameCount, SHEET_MAX_CELLS), frameWidth, frameHeight, fps)),
      story(fps, double(frameWidth) / double(frameHeight)),
      evenFrames(EvenSheetFrames(frameCount, fps, SHEET_MAX_CELLS)),
      recentCount(int(std::lround(POINTING_BEFORE_SHAKE * fps)) + 1)
{
    size_t bytes;
    if (!ImageBytes(layout.Width(), layout.Height(), 4, &bytes))
        throw std::bad_alloc();
}

std::vector<uint8_t> SheetBuilder::Shrink(const uint8_t* rgbaTopDown) const
{
    const ContactSheet& s = layout;
    std::vector<uint8_t> cell(size_t(s.cellWidth) * size_t(s.cellHeight) * 4);
    const size_t frameRow = size_t(s.frameWidth) * 4;
    // Each cell pixel is the average of the block of frame pixels it covers.
    for (int y = 0; y < s.cellHeight; ++y) {
        const int y0 = int(int64_t(y) * s.frameHeight / s.cellHeight);
        const int y1 = std::max(y0 + 1, int(int64_t(y + 1) * s.frameHeight / s.cellHeight));
        for (int x = 0; x < s.cellWidth; ++x) {
            const int x0 = int(int64_t(x) * s.frameWidth / s.cellWidth);
            const int x1 = std::max(x0 + 1, int(int64_t(x + 1) * s.frameWidth / s.cellWidth));
            uint32_t sum[4] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += rgbaTopDown[size_t(sy) * frameRow + size_t(sx) * 4 + size_t(c)];
            const uint32_t count = uint32_t((y1 - y0) * (x1 - x0));
            uint8_t* out = &cell[(size_t(y) * size_t(s.cellWidth) + size_t(x)) * 4];
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((sum[c] + count / 2) / count);
        }
    }
    return cell;
}

void SheetBuilder::TakeMoments()
{
    const std::vector<int>& moments = story.Moments();
    for (; momentsSeen < moments.size(); ++momentsSeen) {
        if (momentsSeen % size_t(stride) != 0)
            continue;
        const int moment = moments[momentsSeen];
        if (moment >= nextFrame) {
            wanted.push_back(moment);
        } else if (const auto found = recent.find(moment); found != recent.end()) {
            kept[moment] = found->second;
            takenMoments.push_back(moment);
        }
    }
    if (takenMoments.size() <= KEPT_MOMENTS_PER_CELL * SHEET_MAX_CELLS)
        return;
    std::sort(takenMoments.begin(), takenMoments.end());
    std::vector<int> thinned;
    for (size_t i = 0; i < takenMoments.size(); ++i) {
        const int frame = takenMoments[i];
        if (i % 2 == 0)
            thinned.push_back(frame);
        else if (!std::binary_search(evenFrames.begin(), evenFrames.end(), frame))
            kept.erase(frame);
    }
    takenMoments = std::move(thinned);
    stride *= 2;
}

void SheetBuilder::AddFrame(const uint8_t* rgbaTopDown)
{
    TakeMoments();
    const int frame = nextFrame++;
    std::vector<uint8_t> cell = Shrink(rgbaTopDown);
    const auto want = std::find(wanted.begin(), wanted.end(), frame);
    const bool moment = want != wanted.end();
    if (moment) {
        wanted.erase(std::remove(wanted.begin(), wanted.end(), frame), wanted.end());
        takenMoments.push_back(frame);
    }
    if (moment || std::binary_search(evenFrames.begin(), evenFrames.end(), frame))
        kept[frame] = cell;
    recent[frame] = std::move(cell);
    recent.erase(recent.begin(), recent.lower_bound(frame - recentCount + 1));
}

ContactSheet SheetBuilder::Finish()
{
    TakeMoments();
    std::vector<int> even;
    for (int frame : evenFrames)
        if (kept.count(frame))
            even.push_back(frame);
    // A run stopped early has not reached most of its even frames: its last
    // frame stands in for them.
    if (!recent.empty() && !kept.count(recent.rbegin()->first)) {
        kept.insert(*recent.rbegin());
        even.push_back(recent.rbegin()->first);
    }
    const std::vector<int> chosen = ChooseSheetFrames(takenMoments, even, SHEET_MAX_CELLS);
    if (chosen.empty())
        return ContactSheet();
    ContactSheet sheet = LayOut(int(chosen.size()), layout.frameWidth, layout.frameHeight, layout.fps);
    sheet.frames = chosen;
    size_t bytes;
    if (!ImageBytes(sheet.Width(), sheet.Height(), 4, &bytes))
        throw std::bad_alloc();
    sheet.rgba.assign(bytes, 0);
    Fill(&sheet, 0, 0, sheet.Width(), sheet.Height(), GUTTER_GREY);
    const size_t cellRow = size_t(sheet.cellWidth) * 4;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const std::vector<uint8_t>& cell = kept.at(chosen[i]);
        const int left = sheet.CellLeft(int(i)), top = sheet.CellTop(int(i));
        for (int y = 0; y < sheet.cellHeight; ++y)
            std::memcpy(&sheet.rgba[(size_t(top + y) * size_t(sheet.Width()) + size_t(left)) * 4],
                        &cell[size_t(y) * cellRow], cellRow);
        WriteCaption(&sheet, int(i), chosen[i]);
    }
    return sheet;
}
