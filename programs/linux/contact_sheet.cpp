#include "programs/linux/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "kit/glyphs.h"
#include "platform/image_size.h"

namespace {

constexpr int MAX_SHEET_FRAMES = 16;
constexpr int SCALE_DOWN = 4;  // each side of a cell is this much smaller than a frame
constexpr uint8_t GUTTER_GREY = 40, CAPTION_GREY = 200;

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

}  // namespace

ContactSheet PlanContactSheet(int frameCount, int frameWidth, int frameHeight, double fps)
{
    ContactSheet sheet;
    sheet.frameWidth = frameWidth;
    sheet.frameHeight = frameHeight;
    sheet.fps = fps;
    const int shown = std::min(frameCount, MAX_SHEET_FRAMES);
    if (shown < 1)
        return sheet;
    // A short run keeps most of its frames: its sheet starts a quarter of
    // the way in at the latest.
    const int first = std::min(int(std::lround(SHEET_FIRST_SECONDS * fps)), frameCount / 4);
    for (int i = 0; i < shown; ++i)
        sheet.frames.push_back(shown == 1 ? first : first + int(int64_t(i) * (frameCount - 1 - first) / (shown - 1)));
    sheet.columns = int(std::ceil(std::sqrt(double(shown))));
    sheet.rows = (shown + sheet.columns - 1) / sheet.columns;
    sheet.cellWidth = std::max(1, frameWidth / SCALE_DOWN);
    sheet.cellHeight = std::max(1, frameHeight / SCALE_DOWN);
    sheet.gutter = std::max(2, sheet.cellHeight / 30);
    sheet.captionHeight = (GLYPH_HEIGHT + 2) * std::max(1, sheet.cellHeight / 60);
    size_t bytes;
    if (!ImageBytes(sheet.Width(), sheet.Height(), 4, &bytes))
        throw std::bad_alloc();
    sheet.rgba.assign(bytes, 0);
    Fill(&sheet, 0, 0, sheet.Width(), sheet.Height(), GUTTER_GREY);
    return sheet;
}

void AddToContactSheet(ContactSheet* sheet, int frameIndex, const uint8_t* rgbaTopDown)
{
    const auto found = std::find(sheet->frames.begin(), sheet->frames.end(), frameIndex);
    if (found == sheet->frames.end())
        return;
    const int cell = int(found - sheet->frames.begin());
    const int left = sheet->CellLeft(cell), top = sheet->CellTop(cell);
    const size_t sheetRow = size_t(sheet->Width()) * 4;
    const size_t frameRow = size_t(sheet->frameWidth) * 4;
    // Each cell pixel is the average of the block of frame pixels it covers.
    for (int y = 0; y < sheet->cellHeight; ++y) {
        const int y0 = int(int64_t(y) * sheet->frameHeight / sheet->cellHeight);
        const int y1 = std::max(y0 + 1, int(int64_t(y + 1) * sheet->frameHeight / sheet->cellHeight));
        for (int x = 0; x < sheet->cellWidth; ++x) {
            const int x0 = int(int64_t(x) * sheet->frameWidth / sheet->cellWidth);
            const int x1 = std::max(x0 + 1, int(int64_t(x + 1) * sheet->frameWidth / sheet->cellWidth));
            uint32_t sum[4] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += rgbaTopDown[size_t(sy) * frameRow + size_t(sx) * 4 + size_t(c)];
            const uint32_t count = uint32_t((y1 - y0) * (x1 - x0));
            uint8_t* out = &sheet->rgba[size_t(top + y) * sheetRow + size_t(left + x) * 4];
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((sum[c] + count / 2) / count);
        }
    }
    WriteCaption(sheet, cell, frameIndex);
}
