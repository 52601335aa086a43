#include "programs/linux/contact_sheet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MAX_SHEET_FRAMES = 16;
constexpr int SCALE_DOWN = 4;  // each side of a cell is this much smaller than a frame

}  // namespace

ContactSheet PlanContactSheet(int frameCount, int frameWidth, int frameHeight)
{
    ContactSheet sheet;
    sheet.frameWidth = frameWidth;
    sheet.frameHeight = frameHeight;
    const int shown = std::min(frameCount, MAX_SHEET_FRAMES);
    if (shown < 1)
        return sheet;
    for (int i = 0; i < shown; ++i)
        sheet.frames.push_back(shown == 1 ? 0 : int(int64_t(i) * (frameCount - 1) / (shown - 1)));
    sheet.columns = int(std::ceil(std::sqrt(double(shown))));
    sheet.rows = (shown + sheet.columns - 1) / sheet.columns;
    sheet.cellWidth = std::max(1, frameWidth / SCALE_DOWN);
    sheet.cellHeight = std::max(1, frameHeight / SCALE_DOWN);
    sheet.rgba.assign(size_t(sheet.Width()) * size_t(sheet.Height()) * 4, 0);
    for (size_t i = 3; i < sheet.rgba.size(); i += 4)
        sheet.rgba[i] = 255;
    return sheet;
}

void AddToContactSheet(ContactSheet* sheet, int frameIndex, const uint8_t* rgbaTopDown)
{
    const auto found = std::find(sheet->frames.begin(), sheet->frames.end(), frameIndex);
    if (found == sheet->frames.end())
        return;
    const int cell = int(found - sheet->frames.begin());
    const int left = (cell % sheet->columns) * sheet->cellWidth;
    const int top = (cell / sheet->columns) * sheet->cellHeight;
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
}
